/*
 * The INI readers are checked against what the Windows profile functions answer.
 * ProfileIntFromText and ProfileStringFromText run on one shared sample and on files in the
 * encodings and line endings Windows editors write. ProfileInt and ProfileString run on real
 * paths. Each table row names one lookup: section, key, fallback and expected result. The string
 * rows also compare the returned length with the expected text's length.
 */
#include "platform/ini_profile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/tests/utf16_bytes.h"

namespace {

using platform::ByteOrder;
using platform::test::Utf16Bytes;

// Each key is laid out for one quirk: padding, a second lowercase timeout, a commented-out key,
// signs, hex prefixes, quotes of both kinds, a Ctrl-Z (\x1A) and a later [common] that repeats the
// first section's name.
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
    "SingleQuoted='a b'\n"
    "MixedQuotes='a b\"\n"
    "QuotedPort=\"3152\"\n"
    "SingleQuotedPort='3152'\n"
    "EmptyQuotes=\"\"\n"
    "QuotedBlanks=\"  \"\n"
    "CtrlZ=abc\x1A\n"
    "Long=0123456789\n"
    "[TCPUDP]\n"
    "SearchList=10.0.0.5,10.0.0.6\n"
    "[common]\n"
    "Later=1\n";

struct IntCase {
    const char* section;
    const char* key;
    int fallback;
    // Unsigned, so a negative result is compared after conversion: -12 becomes 4294967284.
    std::uint32_t expected;
};

class ProfileIntCases : public testing::TestWithParam<IntCase> {};

TEST_P(ProfileIntCases, ReadsLikeTheProfileFunction) {
    const IntCase& c = GetParam();
    EXPECT_EQ(platform::ProfileIntFromText(c.section, c.key, c.fallback, kSample), c.expected)
        << c.section << "/" << c.key;
}

// Rows without a remark: Neg and Plus take their sign. Hex 0x1F is 31, and HexUpper 0XfF is 255,
// with prefix and digits in any case. Big, 4294967295, is the largest 32-bit value. QuotedBlanks
// keeps two blanks after unquoting, and reads as 0 rather than the default.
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
                    IntCase{"Common", "QuotedPort", 0, 3152},  // quotes go first
                    IntCase{"Common", "SingleQuotedPort", 0, 3152},
                    IntCase{"Common", "EmptyQuotes", 9, 9},  // nothing left: default
                    IntCase{"Common", "QuotedBlanks", 9, 0},
                    IntCase{"Common", "Later", 5, 5},  // second [common] section is never read
                    IntCase{"Missing", "TimeOut", 3, 3},
                    IntCase{"Common", "Missing", -1, static_cast<std::uint32_t>(-1)}));

struct StringCase {
    const char* section;
    const char* key;
    const char* fallback;
    // The buffer size handed to the reader, counting room for the terminating NUL.
    std::size_t size;
    const char* expected;
};

class ProfileStringCases : public testing::TestWithParam<StringCase> {};

TEST_P(ProfileStringCases, ReadsLikeTheProfileFunction) {
    const StringCase& c = GetParam();
    char buf[256];
    // The buffer holds 256 bytes, so a row asking for more would overrun it and stops here
    // instead.
    ASSERT_LE(c.size, sizeof buf);
    // The count returned excludes the terminator, so it must equal strlen of the expected text.
    EXPECT_EQ(platform::ProfileStringFromText(c.section, c.key, c.fallback, buf, c.size, kSample),
              std::strlen(c.expected))
        << c.section << "/" << c.key;
    EXPECT_STREQ(buf, c.expected) << c.section << "/" << c.key;
}

// HalfQuoted keeps its lone opening quote, and MixedQuotes keeps both marks because they do not
// match. Inside quotes, blanks survive, while the bare Blanks value trims to "". Long with size 5
// leaves room for four characters and the NUL. A null fallback yields an empty string.
INSTANTIATE_TEST_SUITE_P(
    Table, ProfileStringCases,
    testing::Values(StringCase{"tcpudp", "searchlist", "x", 256, "10.0.0.5,10.0.0.6"},
                    StringCase{"Common", "Quoted", "", 256, "a b"},  // one pair of quotes removed
                    StringCase{"Common", "HalfQuoted", "", 256, "\"a b"},
                    StringCase{"Common", "SingleQuoted", "", 256, "a b"},
                    StringCase{"Common", "MixedQuotes", "", 256, "'a b\""},
                    StringCase{"Common", "EmptyQuotes", "x", 256, ""},
                    StringCase{"Common", "QuotedBlanks", "x", 256, "  "},
                    StringCase{"Common", "CtrlZ", "", 256, "abc"},        // Ctrl-Z is a blank
                    StringCase{"Common", "Long", "", 5, "0123"},          // cut to size - 1
                    StringCase{"Common", "Empty", "127.0.0.1", 256, ""},  // empty, not the default
                    StringCase{"Common", "Blanks", "127.0.0.1", 256, ""},
                    StringCase{"Nope", "Nope", nullptr, 256, ""}));

// Files as Windows editors save them; each row is one lookup with the
// fallback "default".
struct FileCase {
    const char* name;
    std::string text;
    const char* section;
    const char* key;
    std::string expected;
};

class FileForms : public testing::TestWithParam<FileCase> {};

TEST_P(FileForms, ReadLikeTheProfileFunction) {
    const FileCase& c = GetParam();
    // 64 bytes is far more than any expected value below, so no row is cut.
    char buf[64];
    EXPECT_EQ(platform::ProfileStringFromText(c.section, c.key, "default", buf, sizeof buf, c.text),
              c.expected.size());
    EXPECT_EQ(std::string(buf), c.expected);
}

const std::u16string kUnicodeText =
    u"[Common]\r\nTimeOut=7\r\nName=中文xyz\r\n[TCPUDP]\r\nTcpPort=\"3153\"\r\n";
// The bytes FF FE lead the UTF-16 text. The big-endian row below uses FE FF with big-endian units
// instead.
const std::string kUnicodeFile = "\xFF\xFE" + Utf16Bytes(kUnicodeText);
// The three UTF-8 mark bytes sit right before the first '[', so only the first section header
// carries them.
const std::string kUtf8WithBom = "\xEF\xBB\xBF[Common]\r\nTimeOut=7\r\n[TCPUDP]\r\nTcpPort=1\r\n";
// Every line, the last included, ends in a lone CR with no LF.
const std::string kCrOnly = "[Common]\rTimeOut=7\rName=x\r[B]\rK=1\r";

// Utf16OddLength appends one stray byte, half a unit, which must not disturb the lookup.
// Utf16BomOnly has the mark and no text at all. The two Ctrl-Z rows end the text with the
// character, once inside a value and once on a line of its own.
INSTANTIATE_TEST_SUITE_P(
    Table, FileForms,
    testing::Values(
        // Notepad's "Unicode": values come out in code page 936.
        FileCase{"Utf16", kUnicodeFile, "Common", "TimeOut", "7"},
        FileCase{"Utf16Chinese", kUnicodeFile, "Common", "Name", "\xD6\xD0\xCE\xC4xyz"},
        FileCase{"Utf16Quoted", kUnicodeFile, "TCPUDP", "TcpPort", "3153"},
        FileCase{"Utf16OddLength", kUnicodeFile + "A", "TCPUDP", "TcpPort", "3153"},
        FileCase{"Utf16BigEndian", "\xFE\xFF" + Utf16Bytes(kUnicodeText, ByteOrder::kBigEndian),
                 "Common", "Name", "\xD6\xD0\xCE\xC4xyz"},
        // Without a byte-order mark UTF-16 is not text to Windows.
        FileCase{"Utf16NoBom", Utf16Bytes(kUnicodeText), "Common", "TimeOut", "default"},
        FileCase{"Utf16BomOnly", "\xFF\xFE", "Common", "TimeOut", "default"},
        // A UTF-8 byte-order mark spoils the first section only.
        FileCase{"Utf8BomFirstSection", kUtf8WithBom, "Common", "TimeOut", "default"},
        FileCase{"Utf8BomLaterSection", kUtf8WithBom, "TCPUDP", "TcpPort", "1"},
        FileCase{"CrOnly", kCrOnly, "Common", "Name", "x"},
        FileCase{"CrOnlyLaterSection", kCrOnly, "B", "K", "1"},
        FileCase{"CtrlZAtEnd", "[Common]\r\nName=abc\x1A", "Common", "Name", "abc"},
        FileCase{"CtrlZLine", "[Common]\r\nName=abc\r\n\x1A", "Common", "Name", "abc"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProfileFile, MissingFileGivesDefaultsAndRealFileIsRead) {
    char buf[16];
    // A file that cannot be opened gives the fallback to both readers.
    EXPECT_EQ(platform::ProfileInt("Common", "TimeOut", 2, "/nonexistent/x.ini"), 2u);
    platform::ProfileString("A", "B", "dflt", buf, sizeof buf, "/nonexistent/x.ini");
    EXPECT_STREQ(buf, "dflt");

    auto path = std::filesystem::temp_directory_path() / "profile_file_test.ini";
    {
        std::ofstream out(path, std::ios::binary);
        // Sections and keys are written in uppercase here and looked up in lowercase below, so
        // file lookups ignore case too.
        out << "[NET_CONFIG]\r\nHOSTADDR=127.0.0.1\r\nPORT=7900";  // CRLF and no final newline
    }
    platform::ProfileString("net_config", "hostaddr", "", buf, sizeof buf, path.string());
    EXPECT_STREQ(buf, "127.0.0.1");
    EXPECT_EQ(platform::ProfileInt("NET_CONFIG", "PORT", 0, path.string()), 7900u);
    std::filesystem::remove(path);
}

TEST(ProfileFile, GarbageNeverCrashes) {
    // Unbalanced brackets, a line of bare '=', a header without ']' and a key without '=' come
    // before 100000 bytes with no newline.
    std::string garbage = "[\n]]]\n=\n==x\n[sec\nkey\n";
    garbage += std::string(100000, 'A');
    // The explicit length 11 keeps the leading NUL, where a plain literal would stop at it.
    garbage += std::string("\0\xff\xfe\n[x]\nk=1", 11);  // binary bytes, no final newline
    char buf[8];
    // Neither the unterminated [sec header nor the bare key line yields a value, so the fallback 6
    // comes back.
    EXPECT_EQ(platform::ProfileIntFromText("sec", "key", 6, garbage), 6u);
    // The well-formed [x] section after the binary bytes is still found, and its last line is read
    // without a final newline.
    EXPECT_EQ(platform::ProfileIntFromText("x", "k", 0, garbage), 1u);
    // An empty key finds nothing, so the fallback "d" fits the 8-byte buffer whole.
    platform::ProfileStringFromText("sec", "", "d", buf, sizeof buf, garbage);
    EXPECT_STREQ(buf, "d");
}

}  // namespace
