#pragma once

#include <QCoroTask>
#include <QString>

#include <functional>

namespace vantrel {

// Runs one named start-up step and waits for it. A failing step is logged and reported, and
// start-up goes on: this never fails.
QCoro::Task<> runStartupStep(QString name, std::function<QCoro::Task<>()> body);

}  // namespace vantrel
