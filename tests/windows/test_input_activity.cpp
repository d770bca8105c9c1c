#include "input_activity_channel.h"

#include "channels/channel_value.h"
#include "channels/event_channel.h"
#include "channels/messenger.h"
#include "channels/method_response.h"
#include "channels/stream_subscription.h"
#include "support/counts_text.h"
#include "support/message_pump.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace vantrel::win32 {
namespace {

using namespace std::chrono_literals;
using channels::ChannelValue;
using test::countsText;
using test::pumpFor;
using test::pumpUntil;

INPUT key(WORD virtualKey, bool up = false) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = virtualKey;
  input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  return input;
}

INPUT mouse(DWORD flags, DWORD data = 0, LONG dx = 0) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dwFlags = flags;
  input.mi.mouseData = data;
  input.mi.dx = dx;
  return input;
}

std::vector<INPUT> presses(WORD virtualKey, int times) {
  std::vector<INPUT> inputs;
  for (int i = 0; i < times; ++i) {
    inputs.push_back(key(virtualKey));
    inputs.push_back(key(virtualKey, true));
  }
  return inputs;
}

// The first tick comes a second after the listen: input sent right after it lands in the first event, and a
// wait of a little more than a second sees that event or its absence.
constexpr auto tickWait = 1500ms;

// The app's side of "com.vantrel.input" on one messenger with the channel, and the events it received.
class InputActivity : public testing::Test {
 protected:
  InputActivity() { m_native.emplace(m_messenger); }

  void listen() {
    std::optional<channels::MethodResponse> reply;
    m_subscription = m_app.listen(
        {}, [this](const ChannelValue& event) { m_events.push_back(event.describe()); },
        [](const channels::ChannelError& error) { ADD_FAILURE() << "error event " << error.code; },
        [&](channels::MethodResponse response) { reply = std::move(response); });
    ASSERT_TRUE(reply && reply->isSuccess()) << (reply ? reply->describe() : "no reply");
  }

  // Low-level hooks are called through the message loop of the thread that installed them, and SendInput
  // waits for them: the input goes from a second thread while this one pumps.
  static void send(std::vector<INPUT> inputs) {
    std::atomic<UINT> sent{0};
    std::atomic<bool> done{false};
    std::thread sender([&] {
      sent = SendInput(UINT(inputs.size()), inputs.data(), sizeof(INPUT));
      done = true;
    });
    const bool finished = pumpUntil([&] { return done.load(); }, 3s);
    sender.join();
    ASSERT_TRUE(finished);
    ASSERT_EQ(sent.load(), inputs.size());
  }

  bool waitForEvents(std::size_t count) {
    return pumpUntil([&] { return m_events.size() >= count; }, tickWait);
  }

  // A thread timer shows as a WM_TIMER waiting for this thread once its period has passed.
  static bool timerRuns() {
    Sleep(1100);
    MSG message;
    return PeekMessageW(&message, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE);
  }

  channels::Messenger m_messenger;
  std::optional<InputActivityChannel> m_native;
  channels::EventChannel m_app{m_messenger, "com.vantrel.input"};
  channels::StreamSubscription m_subscription;
  std::vector<std::string> m_events;
};

TEST_F(InputActivity, KeyPressesWithinASecondGiveOneEventAndAnIdleSecondNone) {
  listen();
  send(presses('A', 10));
  ASSERT_TRUE(waitForEvents(1));
  EXPECT_EQ(m_events, std::vector{countsText(10, 0, 0, 0)});
  pumpFor(1300ms);
  EXPECT_EQ(m_events.size(), 1u);
}

struct InputCase {
  const char* name;
  std::vector<INPUT> inputs;
  std::string event;
  friend void PrintTo(const InputCase& input, std::ostream* out) { *out << input.name; }
};

class CountedInput : public InputActivity, public testing::WithParamInterface<InputCase> {};

TEST_P(CountedInput, ArrivesInTheNextEvent) {
  listen();
  send(GetParam().inputs);
  ASSERT_TRUE(waitForEvents(1));
  EXPECT_EQ(m_events, std::vector{GetParam().event});
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, CountedInput,
    testing::Values(
        // Auto-repeat: a held key sends key-downs until it is released.
        InputCase{
            "HeldKey", {key('A'), key('A'), key('A'), key('A'), key('A'), key('A', true)}, countsText(5, 0, 0, 0)},
        // Alt and Tab come as system key-downs while Alt is held.
        InputCase{"AltTab", {key(VK_MENU), key(VK_TAB), key(VK_TAB, true), key(VK_MENU, true)}, countsText(2, 0, 0, 0)},
        InputCase{"Click", {mouse(MOUSEEVENTF_LEFTDOWN), mouse(MOUSEEVENTF_LEFTUP)}, countsText(0, 1, 0, 0)},
        InputCase{"DoubleClick",
                  {mouse(MOUSEEVENTF_LEFTDOWN), mouse(MOUSEEVENTF_LEFTUP), mouse(MOUSEEVENTF_LEFTDOWN),
                   mouse(MOUSEEVENTF_LEFTUP)},
                  countsText(0, 2, 0, 0)},
        InputCase{"OtherButtons",
                  {mouse(MOUSEEVENTF_RIGHTDOWN), mouse(MOUSEEVENTF_RIGHTUP), mouse(MOUSEEVENTF_MIDDLEDOWN),
                   mouse(MOUSEEVENTF_MIDDLEUP), mouse(MOUSEEVENTF_XDOWN, XBUTTON1), mouse(MOUSEEVENTF_XUP, XBUTTON1)},
                  countsText(0, 3, 0, 0)},
        InputCase{"WheelNotch", {mouse(MOUSEEVENTF_WHEEL, WHEEL_DELTA)}, countsText(0, 0, 1, 0)},
        InputCase{"HorizontalWheelNotch", {mouse(MOUSEEVENTF_HWHEEL, DWORD(-WHEEL_DELTA))}, countsText(0, 0, 1, 0)},
        InputCase{"FastSpin", std::vector<INPUT>(6, mouse(MOUSEEVENTF_WHEEL, WHEEL_DELTA)), countsText(0, 0, 6, 0)},
        // However far one notification turns the wheel, it is one scroll.
        InputCase{"LongTurn", {mouse(MOUSEEVENTF_WHEEL, 5 * WHEEL_DELTA)}, countsText(0, 0, 1, 0)},
        // Moves a few milliseconds apart are one movement.
        InputCase{"MoveBurst",
                  {mouse(MOUSEEVENTF_MOVE, 0, 5), mouse(MOUSEEVENTF_MOVE, 0, -5), mouse(MOUSEEVENTF_MOVE, 0, 5),
                   mouse(MOUSEEVENTF_MOVE, 0, -5)},
                  countsText(0, 0, 0, 1)}),
    [](const testing::TestParamInfo<InputCase>& info) { return std::string(info.param.name); });

TEST_F(InputActivity, MovesAQuarterSecondApartCountEach) {
  listen();
  send({mouse(MOUSEEVENTF_MOVE, 0, 5)});
  pumpFor(400ms);
  send({mouse(MOUSEEVENTF_MOVE, 0, -5)});
  ASSERT_TRUE(waitForEvents(1));
  EXPECT_EQ(m_events, std::vector{countsText(0, 0, 0, 2)});
}

// Counts not yet sent at the cancel are lost, nothing is counted or ticks while cancelled, and the next
// listen starts from nothing.
TEST_F(InputActivity, CancelStopsCountingAndTheNextListenStartsAfresh) {
  listen();
  send(presses('A', 4));
  m_subscription.cancel();
  send(presses('B', 3));
  EXPECT_FALSE(timerRuns());
  listen();
  send(presses('C', 2));
  ASSERT_TRUE(waitForEvents(1));
  EXPECT_EQ(m_events, std::vector{countsText(2, 0, 0, 0)});
}

// A hook installed twice would count every key twice.
TEST_F(InputActivity, ListenWhileListeningStartsAfreshWithoutDoubleCounting) {
  listen();
  send(presses('A', 4));
  listen();
  send(presses('B', 3));
  ASSERT_TRUE(waitForEvents(1));
  EXPECT_EQ(m_events, std::vector{countsText(3, 0, 0, 0)});
  pumpFor(1100ms);
  EXPECT_EQ(m_events.size(), 1u);
}

// Destroyed while the app still listens (the host window goes first at exit): the hooks and the timer must go
// with it, or they would reach the destroyed object.
TEST_F(InputActivity, DestructionWhileListeningStopsHooksAndTimer) {
  listen();
  send(presses('A', 2));
  m_native.reset();
  send(presses('B', 2));
  send({mouse(MOUSEEVENTF_MOVE, 0, 5), mouse(MOUSEEVENTF_LEFTDOWN), mouse(MOUSEEVENTF_LEFTUP)});
  EXPECT_FALSE(timerRuns());
  EXPECT_TRUE(m_events.empty());
}

}  // namespace
}  // namespace vantrel::win32
