#pragma once

#include "input_counter.h"

#include <QByteArray>
#include <QtGlobal>

namespace vantrel {

// Counts as a failing comparison prints them: "keys 3 clicks 1 scrolls 0 moves 2".
inline char* toString(const InputCounter::Counts& counts) {
  return qstrdup(QByteArray("keys %1 clicks %2 scrolls %3 moves %4")
                     .replace("%1", QByteArray::number(qlonglong(counts.keyboardStrokes)))
                     .replace("%2", QByteArray::number(qlonglong(counts.mouseClicks)))
                     .replace("%3", QByteArray::number(qlonglong(counts.mouseScrolls)))
                     .replace("%4", QByteArray::number(qlonglong(counts.mouseMovements)))
                     .constData());
}

}  // namespace vantrel
