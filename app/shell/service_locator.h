#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

namespace vantrel {

// Registering a type twice, or looking up one never registered.
class ServiceLocatorError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

// Lazily built single instances by type: a factory runs on the first lookup of its type, and every
// lookup returns that one instance until the locator is destroyed.
//
// Instances are destroyed in the reverse order of their building: one built later may use (and run timers
// against) one built earlier, never the other way round.
class ServiceLocator {
 public:
  ServiceLocator() = default;
  ServiceLocator(const ServiceLocator&) = delete;
  ServiceLocator& operator=(const ServiceLocator&) = delete;
  ~ServiceLocator() {
    while (!m_built.empty()) m_built.pop_back();
  }

  template <class T>
  void registerFactory(std::function<std::unique_ptr<T>()> factory) {
    const std::type_index type(typeid(T));
    if (m_entries.contains(type)) throw ServiceLocatorError(std::string("already registered: ") + typeid(T).name());
    m_entries.emplace(type, Entry{[factory = std::move(factory)]() -> std::shared_ptr<void> { return factory(); }});
  }

  template <class T>
  T& get() {
    const auto found = m_entries.find(std::type_index(typeid(T)));
    if (found == m_entries.end()) throw ServiceLocatorError(std::string("not registered: ") + typeid(T).name());
    Entry& entry = found->second;
    if (!entry.instance) {
      m_built.push_back(entry.factory());
      entry.instance = m_built.back().get();
    }
    return *static_cast<T*>(entry.instance);
  }

  template <class T>
  bool isBuilt() const {
    const auto found = m_entries.find(std::type_index(typeid(T)));
    return found != m_entries.end() && found->second.instance != nullptr;
  }

 private:
  struct Entry {
    std::function<std::shared_ptr<void>()> factory;
    void* instance = nullptr;  // owned by m_built
  };
  std::unordered_map<std::type_index, Entry> m_entries;
  std::vector<std::shared_ptr<void>> m_built;
};

}  // namespace vantrel
