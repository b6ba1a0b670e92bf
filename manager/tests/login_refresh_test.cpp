// Login entry checks and the refresh interval.
#include <gtest/gtest.h>

#include <string>

#include "manager/core/admin_credentials.h"
#include "manager/core/auto_refresh.h"

namespace manager::test {
namespace {

TEST(StoreLogin, RefusesEmptyEntries) {
    AdminCredentials c;
    EXPECT_EQ(StoreLogin(c, "", "pw"), LoginCheck::kEmpty);
    EXPECT_EQ(StoreLogin(c, "admin", ""), LoginCheck::kEmpty);
    EXPECT_EQ(c.userName[0], 0);
}

TEST(StoreLogin, CountsCodePage936Bytes) {
    AdminCredentials c;
    // 50 Chinese characters are 100 bytes in code page 936 (150 in UTF-8).
    std::string hundred;
    for (int i = 0; i < 50; ++i)
        hundred += "管";
    EXPECT_EQ(StoreLogin(c, hundred, "pw"), LoginCheck::kAccepted);
    EXPECT_EQ(static_cast<unsigned char>(c.userName[99]), 0xDC);  // no terminator
    EXPECT_EQ(StoreLogin(c, hundred + "x", "pw"), LoginCheck::kTooLong);
    EXPECT_EQ(StoreLogin(c, "u", std::string(101, 'p')), LoginCheck::kTooLong);
    EXPECT_EQ(StoreLogin(c, "u", std::string(100, 'p')), LoginCheck::kAccepted);
}

TEST(StoreLogin, ShorterSecondNameLeavesOnlyItsBytes) {
    AdminCredentials c;
    ASSERT_EQ(StoreLogin(c, "abcdefghij", "longpassword"), LoginCheck::kAccepted);
    ASSERT_EQ(StoreLogin(c, "admin", "pw"), LoginCheck::kAccepted);
    std::array<char, kCredentialBytes> user{'a', 'd', 'm', 'i', 'n'};
    std::array<char, kCredentialBytes> password{'p', 'w'};
    EXPECT_EQ(c.userName, user);
    EXPECT_EQ(c.password, password);
}

TEST(StoreLogin, TextWithoutACodePage936FormIsRefused) {
    AdminCredentials c;
    EXPECT_EQ(StoreLogin(c, "\xF0\x9F\x98\x80", "pw"), LoginCheck::kEmpty);
}

struct IntervalCase {
    const char* text;
    std::optional<std::int32_t> accepted;
};
class RefreshInterval : public ::testing::TestWithParam<IntervalCase> {};
TEST_P(RefreshInterval, IsCheckedLikeTheEdit) {
    EXPECT_EQ(AcceptRefreshInterval(GetParam().text), GetParam().accepted);
}
INSTANTIATE_TEST_SUITE_P(
    Texts, RefreshInterval,
    ::testing::Values(IntervalCase{"", std::nullopt}, IntervalCase{"abc", std::nullopt},
                      IntervalCase{"0", std::nullopt}, IntervalCase{"-5", std::nullopt},
                      IntervalCase{"60", std::nullopt}, IntervalCase{"61", 61},
                      IntervalCase{" 61s", 61}, IntervalCase{"4294967", 4294967},
                      IntervalCase{"4294968", std::nullopt},
                      IntervalCase{"99999999999", std::nullopt}));

}  // namespace
}  // namespace manager::test
