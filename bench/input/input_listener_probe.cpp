// The input channel, listened to as the app does, in a process of its own so that its CPU time can be read from
// outside. Prints "listening" once the stream runs, and the counts it received when it ends, after the given
// number of milliseconds.
#include "channels/event_channel.h"
#include "channels/messenger.h"
#include "channels/native_channels.h"
#include "input_activity_channel.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

using namespace vantrel;
using namespace vantrel::channels;

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int runMs = argc > 1 ? std::atoi(argv[1]) : 10000;
  Messenger messenger;
  InputActivityChannel channel(messenger, DesktopSession::current());
  EventChannel input(messenger, NativeChannels::input);
  std::int64_t totals[4] = {};
  const char* keys[4] = {"keyboardStrokes", "mouseClicks", "mouseScrolls", "mouseMovements"};
  bool refused = false;
  StreamSubscription subscription = input.listen(
      {},
      [&](const ChannelValue& event) {
        for (int i = 0; i < 4; ++i) totals[i] += event.find(keys[i])->toInt().value_or(0);
      },
      [](const ChannelError&) {}, [&](MethodResponse reply) { refused = !reply.isSuccess(); });
  if (refused) return 1;
  std::printf("listening\n");
  std::fflush(stdout);
  QTimer::singleShot(runMs, &app, &QCoreApplication::quit);
  app.exec();
  std::printf("keys %lld clicks %lld scrolls %lld moves %lld\n", static_cast<long long>(totals[0]),
              static_cast<long long>(totals[1]), static_cast<long long>(totals[2]), static_cast<long long>(totals[3]));
  return 0;
}
