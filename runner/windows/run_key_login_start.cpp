#include "run_key_login_start.h"

#include <QCoreApplication>
#include <QDir>
#include <QString>

#include <stdexcept>
#include <string_view>

namespace vantrel {

// The Run key's command carries the flag the app looks for at start.
static_assert([] {
  constexpr std::string_view flag = LoginStart::kFlag;
  constexpr std::wstring_view written = win32::RunKeyEntry::kFlag;
  if (flag.size() != written.size()) return false;
  for (std::size_t i = 0; i < flag.size(); ++i) {
    if (static_cast<wchar_t>(flag[i]) != written[i]) return false;
  }
  return true;
}());

RunKeyLoginStart::RunKeyLoginStart()
    : m_entry(QDir::toNativeSeparators(QCoreApplication::applicationFilePath()).toStdWString()) {}

QCoro::Task<> RunKeyLoginStart::setOn(bool on) {
  const std::wstring failure = on ? m_entry.turnOn() : m_entry.turnOff();
  if (!failure.empty()) {
    const QString text = QStringLiteral("Windows did not change its sign-in list: ") + QString::fromStdWString(failure);
    throw std::runtime_error(text.toStdString());
  }
  co_return;
}

}  // namespace vantrel
