#pragma once

#include "core/json_fields.h"

#include <QByteArray>

namespace vantrel::test {

// A model's JSON written out and read in as the tests' tables spell it: compact text, keys in their written order.
inline Json parsed(const QByteArray& text) {
  return Json::parse(text.toStdString());
}

inline QByteArray dumped(const Json& value) {
  return QByteArray::fromStdString(value.dump());
}

}  // namespace vantrel::test
