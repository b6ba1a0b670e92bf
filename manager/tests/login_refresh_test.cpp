// Login entry checks and the refresh interval.
#include <gtest/gtest.h>

#include <string>

#include "manager/core/admin_credentials.h"
#include "manager/core/auto_refresh.h"

namespace manager::test {
namespace {

// Each empty entry is refused as kEmpty, and the user name field then still starts with a zero
// byte.
TEST(StoreLogin, RefusesEmptyEntries) {
    AdminCredentials c;
    EXPECT_EQ(StoreLogin(c, "", "pw"), LoginCheck::kEmpty);
    EXPECT_EQ(StoreLogin(c, "admin", ""), LoginCheck::kEmpty);
    EXPECT_EQ(c.userName[0], 0);
}

// Length is checked in code page 936 bytes, not UTF-8 bytes. A 100-byte name or password fills its
// field exactly, leaving no terminator, and one more byte is refused as kTooLong.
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

// Each field is compared whole, so a second, shorter store must zero the bytes the longer first
// one left behind.
TEST(StoreLogin, ShorterSecondNameLeavesOnlyItsBytes) {
    AdminCredentials c;
    ASSERT_EQ(StoreLogin(c, "abcdefghij", "longpassword"), LoginCheck::kAccepted);
    ASSERT_EQ(StoreLogin(c, "admin", "pw"), LoginCheck::kAccepted);
    std::array<char, kCredentialBytes> user{'a', 'd', 'm', 'i', 'n'};
    std::array<char, kCredentialBytes> password{'p', 'w'};
    EXPECT_EQ(c.userName, user);
    EXPECT_EQ(c.password, password);
}

// Text with no code page 936 form is refused as kEmpty, not kTooLong.
TEST(StoreLogin, TextWithoutACodePage936FormIsRefused) {
    AdminCredentials c;
    EXPECT_EQ(StoreLogin(c, "\xF0\x9F\x98\x80", "pw"), LoginCheck::kEmpty);
}

struct IntervalCase {
    const char* text;
    IntervalReading::Check check;
    std::int32_t seconds;
};
class RefreshInterval : public ::testing::TestWithParam<IntervalCase> {};
TEST_P(RefreshInterval, IsCheckedLikeTheEdit) {
    const IntervalReading reading = ReadRefreshInterval(GetParam().text);
    EXPECT_EQ(reading.check, GetParam().check);
    EXPECT_EQ(reading.seconds, GetParam().seconds);
}
// Leading blanks and trailing non-digits are ignored (" 61s" reads as 61). Text with no number,
// and any value up to 60 including negatives, reads as kTooShort. Values above 4294967 read as
// kTooLong, including ones past the 32-bit range. Only 61 through 4294967 are accepted, and
// refused readings carry 0 seconds.
INSTANTIATE_TEST_SUITE_P(
    Texts, RefreshInterval,
    ::testing::Values(IntervalCase{"", IntervalReading::kTooShort, 0},
                      IntervalCase{"abc", IntervalReading::kTooShort, 0},
                      IntervalCase{"0", IntervalReading::kTooShort, 0},
                      IntervalCase{"-5", IntervalReading::kTooShort, 0},
                      IntervalCase{"-99999999999", IntervalReading::kTooShort, 0},
                      IntervalCase{"60", IntervalReading::kTooShort, 0},
                      IntervalCase{"61", IntervalReading::kAccepted, 61},
                      IntervalCase{" 61s", IntervalReading::kAccepted, 61},
                      IntervalCase{"4294967", IntervalReading::kAccepted, 4294967},
                      IntervalCase{"4294968", IntervalReading::kTooLong, 0},
                      IntervalCase{"99999999999", IntervalReading::kTooLong, 0}));

}  // namespace
}  // namespace manager::test
