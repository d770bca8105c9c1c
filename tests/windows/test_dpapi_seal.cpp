#include "dpapi_seal.h"

#include <gtest/gtest.h>

#include <string>

namespace vantrel::win32 {
namespace {

struct Token {
  const char* name;
  std::string value;
};

class DpapiSealOf : public testing::TestWithParam<Token> {
 protected:
  const std::wstring me = DpapiSeal::currentUserSid();
};

TEST_P(DpapiSealOf, OpensForItsOwnerOnlyAndHidesTheToken) {
  const std::string& token = GetParam().value;
  const auto sealed = DpapiSeal::seal(token, me);
  ASSERT_TRUE(sealed);
  EXPECT_NE(*sealed, token);
  if (token.size() >= 8) {
    EXPECT_EQ(sealed->find(token.substr(0, 8)), std::string::npos) << "token bytes in the clear";
  }

  EXPECT_EQ(DpapiSeal::open(*sealed, me), token);
  // What another account on this computer sealed, or reads of this account's blob from another account.
  EXPECT_FALSE(DpapiSeal::open(*sealed, L"S-1-5-21-1004336348-1177238915-682003330-1001"));
}

INSTANTIATE_TEST_SUITE_P(
    Tokens, DpapiSealOf,
    testing::Values(Token{"Jwt", "eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiI0MiIsImV4cCI6MTcwMDAwMDAwMH0.c2lnbmF0dXJlLXZhbHVl"},
                    Token{"Empty", ""}, Token{"WithNulBytes", std::string("ab\0cd\0\xff\xfe-refresh", 15)},
                    Token{"Large", std::string(64 * 1024, 'r')}),
    [](const testing::TestParamInfo<Token>& info) { return std::string(info.param.name); });

TEST(DpapiSeal, NamesTheAccountItRunsAs) {
  EXPECT_EQ(DpapiSeal::currentUserSid().rfind(L"S-1-5-", 0), 0u);
}

TEST(DpapiSeal, SealsTheSameTokenDifferentlyEachTime) {
  const std::wstring me = DpapiSeal::currentUserSid();
  EXPECT_NE(DpapiSeal::seal("refresh-token-value", me), DpapiSeal::seal("refresh-token-value", me));
}

struct Damage {
  const char* name;
  std::string (*damage)(std::string sealed);
};

class DamagedSeal : public testing::TestWithParam<Damage> {};

// A stored value whose seal was changed on disk, cut short by a crash mid-write, or not ours at all opens to nothing,
// never to some other token. (Which inner bytes the seal covers is the system's business, so only its end is
// changed here.)
TEST_P(DamagedSeal, OpensToNothing) {
  const std::wstring me = DpapiSeal::currentUserSid();
  const auto sealed = DpapiSeal::seal("access-token-value", me);
  ASSERT_TRUE(sealed);
  EXPECT_FALSE(DpapiSeal::open(GetParam().damage(*sealed), me));
}

INSTANTIATE_TEST_SUITE_P(
    Damages, DamagedSeal,
    testing::Values(Damage{"LastByteFlipped",
                           [](std::string s) {
                             s.back() = char(s.back() ^ 0x01);
                             return s;
                           }},
                    Damage{"CutShort", [](std::string s) { return s.substr(0, s.size() - 5); }},
                    Damage{"Empty", [](std::string) { return std::string(); }},
                    Damage{"NotABlob", [](std::string) { return std::string("sbx1:AAAAAAAAAAAAAAAAAAAAAAAAAAAA"); }}),
    [](const testing::TestParamInfo<Damage>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vantrel::win32
