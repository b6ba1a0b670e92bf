#include "platform/ini_profile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

const char kSample[] =
    "; comment line\n"
    "[Common]\n"
    "  TimeOut = 7  \n"
    "timeout=99\n"
    ";SearchFlag=5\n"
    "Neg=-12\n"
    "Plus=+34\n"
    "Hex=0x1F\n"
    "HexUpper=0XfF\n"
    "Trail=42abc\n"
    "Letters=abc\n"
    "Empty=\n"
    "Blanks=   \n"
    "Big=4294967295\n"
    "Quoted=\"a b\"\n"
    "HalfQuoted=\"a b\n"
    "Long=0123456789\n"
    "[TCPUDP]\n"
    "SearchList=10.0.0.5,10.0.0.6\n"
    "[common]\n"
    "Later=1\n";

struct IntCase {
    const char* section;
    const char* key;
    int fallback;
    std::uint32_t expected;
};

class ProfileIntCases : public testing::TestWithParam<IntCase> {};

TEST_P(ProfileIntCases, ReadsLikeTheProfileFunction) {
    const IntCase& c = GetParam();
    EXPECT_EQ(platform::ProfileIntFromText(c.section, c.key, c.fallback, kSample), c.expected)
        << c.section << "/" << c.key;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ProfileIntCases,
    testing::Values(IntCase{"Common", "TimeOut", 2, 7},  // blanks trimmed
                    IntCase{"COMMON", "TIMEOUT", 2, 7},  // names match in any case; first key wins
                    IntCase{"Common", "SearchFlag", 1, 1},  // commented out: default
                    IntCase{"Common", "Neg", 0, static_cast<std::uint32_t>(-12)},
                    IntCase{"Common", "Plus", 0, 34}, IntCase{"Common", "Hex", 0, 31},
                    IntCase{"Common", "HexUpper", 0, 255},
                    IntCase{"Common", "Trail", 0, 42},   // digits up to the first other char
                    IntCase{"Common", "Letters", 9, 0},  // present but not a number
                    IntCase{"Common", "Empty", 9, 9},    // empty value: default
                    IntCase{"Common", "Blanks", 9, 9}, IntCase{"Common", "Big", 0, 4294967295u},
                    IntCase{"Common", "Later", 5, 5},  // second [common] section is never read
                    IntCase{"Missing", "TimeOut", 3, 3},
                    IntCase{"Common", "Missing", -1, static_cast<std::uint32_t>(-1)}));

TEST(ProfileString, QuotesCutsAndDefaults) {
    char buf[256];
    EXPECT_EQ(
        platform::ProfileStringFromText("tcpudp", "searchlist", "x", buf, sizeof buf, kSample),
        17u);
    EXPECT_STREQ(buf, "10.0.0.5,10.0.0.6");

    platform::ProfileStringFromText("Common", "Quoted", "", buf, sizeof buf, kSample);
    EXPECT_STREQ(buf, "a b");  // one pair of enclosing quotes removed
    platform::ProfileStringFromText("Common", "HalfQuoted", "", buf, sizeof buf, kSample);
    EXPECT_STREQ(buf, "\"a b");

    char small[5];
    EXPECT_EQ(platform::ProfileStringFromText("Common", "Long", "", small, sizeof small, kSample),
              4u);
    EXPECT_STREQ(small, "0123");  // cut to size - 1

    platform::ProfileStringFromText("Common", "Empty", "127.0.0.1", buf, sizeof buf, kSample);
    EXPECT_STREQ(buf, "127.0.0.1");
    platform::ProfileStringFromText("Nope", "Nope", nullptr, buf, sizeof buf, kSample);
    EXPECT_STREQ(buf, "");
}

TEST(ProfileFile, MissingFileGivesDefaultsAndRealFileIsRead) {
    char buf[16];
    EXPECT_EQ(platform::ProfileInt("Common", "TimeOut", 2, "/nonexistent/x.ini"), 2u);
    platform::ProfileString("A", "B", "dflt", buf, sizeof buf, "/nonexistent/x.ini");
    EXPECT_STREQ(buf, "dflt");

    auto path = std::filesystem::temp_directory_path() / "profile_file_test.ini";
    {
        std::ofstream out(path, std::ios::binary);
        out << "[NET_CONFIG]\r\nHOSTADDR=127.0.0.1\r\nPORT=7900";  // CRLF and no final newline
    }
    platform::ProfileString("net_config", "hostaddr", "", buf, sizeof buf, path.string());
    EXPECT_STREQ(buf, "127.0.0.1");
    EXPECT_EQ(platform::ProfileInt("NET_CONFIG", "PORT", 0, path.string()), 7900u);
    std::filesystem::remove(path);
}

TEST(ProfileFile, GarbageNeverCrashes) {
    std::string garbage = "[\n]]]\n=\n==x\n[sec\nkey\n";
    garbage += std::string(100000, 'A');
    garbage += std::string("\0\xff\xfe\n[x]\nk=1", 11);  // binary bytes, no final newline
    char buf[8];
    EXPECT_EQ(platform::ProfileIntFromText("sec", "key", 6, garbage), 6u);
    EXPECT_EQ(platform::ProfileIntFromText("x", "k", 0, garbage), 1u);
    platform::ProfileStringFromText("sec", "", "d", buf, sizeof buf, garbage);
    EXPECT_STREQ(buf, "d");
}

}  // namespace
