// Runs with a gdiplus.dll beside it whose GdiplusStartup fails (support/refusing_gdiplus.cpp).

#include "channels/channel_value.h"
#include "channels/messenger.h"
#include "channels/method_channel.h"
#include "channels/method_response.h"
#include "screen_capture_channel.h"
#include "support/message_pump.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

namespace vantrel::win32 {
namespace {

using channels::ChannelError;
using channels::ChannelValue;
using channels::MethodResponse;
using namespace std::chrono_literals;

struct Case {
  const char* name;
  std::string method;
  ChannelValue arguments;
  MethodResponse response;
};

const MethodResponse unavailable =
    MethodResponse::failure(ChannelError{"gdiplus_unavailable", "GDI+ failed to initialize", {}});

class WithoutGdiplus : public testing::TestWithParam<Case> {};

// The channel is made and destroyed in each case: a session that never started must not be shut down (the
// stand-in DLL ends the program if it is).
TEST_P(WithoutGdiplus, CallsAreAnswered) {
  channels::Messenger messenger;
  const ScreenCaptureChannel native(messenger);
  const channels::MethodChannel app(messenger, "com.vantrel.screenshot");
  std::optional<MethodResponse> response;
  app.invokeMethod(GetParam().method, GetParam().arguments, [&](MethodResponse answer) { response = answer; });
  ASSERT_TRUE(test::pumpUntil([&] { return response.has_value(); }, 10s));
  EXPECT_EQ(*response, GetParam().response);
}

// The method is checked before GDI+, and GDI+ before the arguments.
INSTANTIATE_TEST_SUITE_P(
    Calls, WithoutGdiplus,
    testing::Values(Case{"Capture", "capture", ChannelValue::Map{{"path", "C:\\windows\\temp\\x.png"}}, unavailable},
                    Case{"CaptureWithoutArguments", "capture", {}, unavailable},
                    Case{"CaptureWithEmptyPath", "capture", ChannelValue::Map{{"path", ""}}, unavailable},
                    Case{"OtherMethod", "screenshot", ChannelValue::Map{{"path", "C:\\windows\\temp\\x.png"}},
                         MethodResponse::notImplemented()}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vantrel::win32
