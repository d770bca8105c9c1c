#include "token_key_file.h"

#include "shell/app_paths.h"

#include <QDir>
#include <QFile>

#include <stdexcept>

namespace vantrel {

std::optional<QString> TokenKeyFile::path() const {
  const auto directory = m_paths.applicationSupportDirectory();
  if (!directory) return std::nullopt;
  return QDir(*directory).filePath(QLatin1String(kFileName));
}

bool TokenKeyFile::exists() const {
  const auto file = path();
  return file && QFileInfo::exists(*file);
}

std::optional<TokenKeyFile::Key> TokenKeyFile::read() const {
  const auto file = path();
  if (!file) return std::nullopt;
  QFile in(*file);
  if (!in.open(QIODevice::ReadOnly)) return std::nullopt;
  // One byte more than a key tells a longer file from a key without reading all of it.
  const QByteArray bytes = in.read(qint64(sizeof(Key)) + 1);
  if (bytes.size() != qsizetype(sizeof(Key))) return std::nullopt;
  Key key;
  std::copy(bytes.begin(), bytes.end(), key.begin());
  return key;
}

void TokenKeyFile::write(const Key& key) const {
  const auto file = path();
  if (!file) throw std::runtime_error("Unable to get application support directory");
  QDir().mkpath(QFileInfo(*file).path());
  // A damaged key opens nothing; a new one at least protects what is saved from now on.
  remove();
  QFile out(*file);
  // Created owner-only from the first byte, and never over a file that appeared meanwhile.
  if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
      out.write(reinterpret_cast<const char*>(key.data()), qint64(key.size())) != qint64(key.size()) || !out.flush()) {
    throw std::runtime_error("cannot write the token key file: " + out.errorString().toStdString());
  }
}

void TokenKeyFile::remove() const {
  if (const auto file = path()) QFile::remove(*file);
}

}  // namespace vantrel
