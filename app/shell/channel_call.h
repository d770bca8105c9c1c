#pragma once

#include "channel_call_error.h"
#include "channels/channel_value.h"
#include "channels/method_channel.h"
#include "core/timers.h"

#include <QCoroTask>

#include <chrono>
#include <string>

namespace vantrel {

// Calls `method` on `channel` and waits for the answer, at most `timeout` on `timers`:
//
//   const channels::ChannelValue app = co_await invokeChannelMethod(system, "getActiveApp", {}, timers, 2s);
//
// Gives the success value; throws ChannelCallError for an error answer, "not implemented" (which includes a
// channel with no native side) or the time-out. The call is made before this returns, so the channel is only
// needed until then; an answer given at once, before this returns, is kept. An answer that comes after the
// time-out is dropped. The task resumes once, from inside whatever answered (or from the timer).
QCoro::Task<channels::ChannelValue> invokeChannelMethod(const channels::MethodChannel& channel, std::string method,
                                                        channels::ChannelValue arguments, Timers& timers,
                                                        std::chrono::milliseconds timeout);

}  // namespace vantrel
