#include "input_counts.h"

#include "support/counts_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace vantrel::win32 {
namespace {

using channels::ChannelValue;
using test::countsText;

std::string payloadOf(const InputCounts& input) {
  return ChannelValue(input.payload()).describe();
}

struct KindCase {
  const char* name;
  std::function<void(InputCounts&)> count;
  std::string payload;
  friend void PrintTo(const KindCase& kind, std::ostream* out) { *out << kind.name; }
};

class OneCountOfAKind : public testing::TestWithParam<KindCase> {};

// A second with a single notification of any kind is not idle, and the count lands under its own key.
TEST_P(OneCountOfAKind, IsNotIdleAndShowsUnderItsKey) {
  InputCounts input;
  GetParam().count(input);
  EXPECT_FALSE(input.isEmpty());
  EXPECT_EQ(payloadOf(input), GetParam().payload);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, OneCountOfAKind,
    testing::Values(KindCase{"KeyStroke", [](InputCounts& input) { input.countKeyStroke(); }, countsText(1, 0, 0, 0)},
                    KindCase{"Click", [](InputCounts& input) { input.countClick(); }, countsText(0, 1, 0, 0)},
                    KindCase{"Scroll", [](InputCounts& input) { input.countScroll(); }, countsText(0, 0, 1, 0)},
                    KindCase{"Movement", [](InputCounts& input) { input.countMovement(10'000); },
                             countsText(0, 0, 0, 1)}),
    [](const testing::TestParamInfo<KindCase>& info) { return std::string(info.param.name); });

TEST(InputCounts, StartIdle) {
  InputCounts input;
  EXPECT_TRUE(input.isEmpty());
  EXPECT_EQ(payloadOf(input), countsText(0, 0, 0, 0));
}

TEST(InputCounts, ResetZeroesEveryCount) {
  InputCounts input;
  for (int i = 0; i < 3; ++i) input.countKeyStroke();
  input.countClick();
  input.countClick();
  input.countScroll();
  input.countMovement(10'000);
  EXPECT_EQ(payloadOf(input), countsText(3, 2, 1, 1));
  input.reset();
  EXPECT_TRUE(input.isEmpty());
  EXPECT_EQ(payloadOf(input), countsText(0, 0, 0, 0));
}

struct SpacingCase {
  const char* name;
  // Uptime ticks of successive movements; the first is always counted.
  std::vector<std::uint32_t> ticks;
  int counted;
  friend void PrintTo(const SpacingCase& spacing, std::ostream* out) { *out << spacing.name; }
};

class MovementSpacing : public testing::TestWithParam<SpacingCase> {};

TEST_P(MovementSpacing, CountsAtMostOneMovementPerQuarterSecond) {
  InputCounts input;
  for (std::uint32_t tick : GetParam().ticks) input.countMovement(tick);
  EXPECT_EQ(input.payload().at("mouseMovements").toInt(), GetParam().counted);
}

constexpr std::uint32_t beforeWrap = 0xFFFF'FF9C;  // 100 ms before the 32-bit tick wraps to 0

INSTANTIATE_TEST_SUITE_P(
    Ticks, MovementSpacing,
    testing::Values(SpacingCase{"SameTick", {10'000, 10'000}, 1}, SpacingCase{"At249ms", {10'000, 10'249}, 1},
                    SpacingCase{"At250ms", {10'000, 10'250}, 2}, SpacingCase{"MuchLater", {10'000, 90'000}, 2},
                    // Movements that were not counted do not push the next counted one further out.
                    SpacingCase{"UncountedDoNotDelay", {10'000, 10'100, 10'200, 10'249, 10'250}, 2},
                    // A pointer moving at 60 reports a second: one count per 250 ms or more.
                    SpacingCase{"Continuous",
                                [] {
                                  std::vector<std::uint32_t> ticks;
                                  for (std::uint32_t tick = 10'000; tick <= 11'000; tick += 16) ticks.push_back(tick);
                                  return ticks;
                                }(),
                                4},
                    SpacingCase{"At84msJustBeforeTheWrap", {beforeWrap, 0xFFFF'FFF0}, 1},
                    SpacingCase{"At249msAcrossTheWrap", {beforeWrap, 149}, 1},
                    SpacingCase{"At250msAcrossTheWrap", {beforeWrap, 150}, 2},
                    SpacingCase{"At250msLandingOnZero", {0xFFFF'FF06, 0}, 2},
                    SpacingCase{"LastTickBeforeTheWrap", {10'000, 0xFFFF'FFFF}, 2}),
    [](const testing::TestParamInfo<SpacingCase>& info) { return std::string(info.param.name); });

// The spacing runs on from the last counted movement even when the counts were taken in between, so a
// movement just after a sent event does not count again.
TEST(InputCounts, SpacingHoldsAcrossAReset) {
  InputCounts input;
  input.countMovement(10'000);
  input.reset();
  input.countMovement(10'249);
  EXPECT_TRUE(input.isEmpty());
  input.countMovement(10'250);
  EXPECT_EQ(payloadOf(input), countsText(0, 0, 0, 1));
}

}  // namespace
}  // namespace vantrel::win32
