#include "run_key_login_start.h"

#include <QCoreApplication>
#include <QDir>
#include <QString>

#include <stdexcept>

namespace vantrel {

RunKeyLoginStart::RunKeyLoginStart()
    : m_entry(QDir::toNativeSeparators(QCoreApplication::applicationFilePath()).toStdWString(),
              QString::fromLatin1(LoginStart::kFlag).toStdWString()) {}

QCoro::Task<> RunKeyLoginStart::setOn(bool on) {
  const std::wstring failure = on ? m_entry.turnOn() : m_entry.turnOff();
  if (!failure.empty()) {
    const QString text = QStringLiteral("Windows did not change its sign-in list: ") + QString::fromStdWString(failure);
    throw std::runtime_error(text.toStdString());
  }
  co_return;
}

}  // namespace vantrel
