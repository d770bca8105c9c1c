#pragma once

#include "dev_service.h"

#include <QObject>

namespace vantrel::test {

// The local service of the whole test program, started at the first call. Every start costs a process and a signing
// key, so the suites of one program share one service and put it back to a fresh state between test functions
// instead. A call with other options than the running service's replaces it with one started on these.
DevService& sharedDevService(const DevService::Options& options = {});

// Fails the running test function when the shared service has died or stopped answering, quoting the end of its
// error output, and drops it so that the next call starts another: the test that broke it is the one that fails.
// Also copies to the test's error output what the service wrote there since the last check. Nothing to check before
// the first call.
void verifySharedDevServiceAlive();

// Base of a test object whose functions all talk to the shared service:
//
//   class TestSomething : public DevServiceSuite {
//     Q_OBJECT
//     void initTest() override { m_client = ...(service().origin()); }
//    private slots:
//     void aTest() { QVERIFY(service().failNext(...)); ... }
//   };
//
// Before each test function the service is reset, then initTest() runs; after it the service is checked (see
// verifySharedDevServiceAlive), then cleanupTest() runs. A suite declares no init() or cleanup() of its own: QtTest
// would call those in place of these.
class DevServiceSuite : public QObject {
  Q_OBJECT

 public:
  explicit DevServiceSuite(DevService::Options options = {}) : m_options(std::move(options)) {}

 protected:
  // Only valid within a test function (or initTest/cleanupTest): after a failed check a new one takes its place.
  DevService& service() { return sharedDevService(m_options); }

  virtual void initTest() {}
  virtual void cleanupTest() {}

 private slots:
  void init();
  void cleanup();

 private:
  DevService::Options m_options;
};

}  // namespace vantrel::test
