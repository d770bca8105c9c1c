#pragma once

#include "shell/app_paths.h"

namespace vantrel::test {

// Folders a test chooses; none stands for a platform that cannot name the folder.
class FixedAppPaths final : public AppPaths {
 public:
  explicit FixedAppPaths(std::optional<QString> support, std::optional<QString> documents = std::nullopt)
      : m_support(std::move(support)), m_documents(std::move(documents)) {}

  std::optional<QString> applicationSupportDirectory() const override { return m_support; }
  std::optional<QString> documentsDirectory() const override { return m_documents; }

 private:
  std::optional<QString> m_support;
  std::optional<QString> m_documents;
};

}  // namespace vantrel::test
