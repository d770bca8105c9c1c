#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace vantrel::channels {

// One value that crosses a channel: null, a boolean, a 64-bit integer, a double, a UTF-8 string, a list of
// values or a map from strings to values. Values are copied across; whoever receives one owns its copy.
//
// An integer and a double are different values even when they hold the same number (1 != 1.0): the
// receiving side reads counts as integers and must be able to tell when it got something else.
class ChannelValue {
 public:
  using List = std::vector<ChannelValue>;
  using Map = std::map<std::string, ChannelValue, std::less<>>;

  // Null.
  ChannelValue() noexcept = default;
  ChannelValue(std::nullptr_t) noexcept {}
  ChannelValue(bool value) noexcept : m_value(value) {}
  // Every integer type becomes the one 64-bit integer kind (unsigned values above its range wrap).
  // (Plain enable_if rather than a concept: Qt's moc reads this header through the tests and cannot parse
  // concepts.)
  template <typename T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>, int> = 0>
  ChannelValue(T value) noexcept : m_value(static_cast<std::int64_t>(value)) {}
  ChannelValue(double value) noexcept : m_value(value) {}
  // Without this, a string literal would silently become `true` through the pointer-to-bool conversion.
  ChannelValue(const char* value) : m_value(std::string(value)) {}
  ChannelValue(std::string_view value) : m_value(std::string(value)) {}
  ChannelValue(std::string value) noexcept : m_value(std::move(value)) {}
  ChannelValue(List value) noexcept : m_value(std::move(value)) {}
  ChannelValue(Map value) noexcept : m_value(std::move(value)) {}
  // Out of line on purpose: inlined into a caller, g++ 12 mistakes the moved variant for uninitialized
  // (-Wmaybe-uninitialized) wherever a value is moved.
  ChannelValue(const ChannelValue& other);
  ChannelValue(ChannelValue&& other) noexcept;
  ChannelValue& operator=(const ChannelValue& other);
  ChannelValue& operator=(ChannelValue&& other) noexcept;
  ~ChannelValue();

  bool isNull() const { return std::holds_alternative<std::monostate>(m_value); }
  bool isBool() const { return std::holds_alternative<bool>(m_value); }
  bool isInt() const { return std::holds_alternative<std::int64_t>(m_value); }
  bool isDouble() const { return std::holds_alternative<double>(m_value); }
  bool isString() const { return std::holds_alternative<std::string>(m_value); }
  bool isList() const { return std::holds_alternative<List>(m_value); }
  bool isMap() const { return std::holds_alternative<Map>(m_value); }

  // Each reader gives nothing when the value is of another kind; none of them converts between kinds,
  // except that toNumber and toTruncatedInt accept both number kinds.
  std::optional<bool> toBool() const;
  std::optional<std::int64_t> toInt() const;
  // An integer or a double, as a double.
  std::optional<double> toNumber() const;
  // An integer as it is, a double truncated toward zero; nothing for a double that is not finite or does
  // not fit in 64 bits.
  std::optional<std::int64_t> toTruncatedInt() const;
  const std::string* asString() const { return std::get_if<std::string>(&m_value); }
  const List* asList() const { return std::get_if<List>(&m_value); }
  const Map* asMap() const { return std::get_if<Map>(&m_value); }

  // The entry of a map under `key`; nullptr when the key is absent or this is not a map.
  const ChannelValue* find(std::string_view key) const;

  // A JSON-like text for logs and test messages: strings quoted, doubles always with a fraction or exponent
  // so that they read differently from integers.
  std::string describe() const;

  bool operator==(const ChannelValue& other) const = default;

 private:
  std::variant<std::monostate, bool, std::int64_t, double, std::string, List, Map> m_value;
};

}  // namespace vantrel::channels
