// kestrin-exporter's command line: what it takes, and the usage errors that
// name what was wrong.
#include <gtest/gtest.h>

#include "exporter/listen_address.h"
#include "exporter/options.h"

namespace exporter::test {
namespace {

// The first parse gives only the required option, so every other field shows its default. The
// second parse mixes the separate-value and "=" spellings and repeats --vendor-id, and the values
// are kept in the order given.
TEST(Options, DefaultsAndBothSpellingsOfValues) {
    CommandLine line = ParseCommandLine({"--vendor-id", "00000000"});
    // This is an ASSERT and not an EXPECT because a failed parse leaves options empty, and the
    // dereferences below would then be undefined; the streamed message shows why the parse failed.
    ASSERT_TRUE(line.options) << line.message;
    EXPECT_EQ(line.options->vendorIds, std::vector<std::string>{"00000000"});
    EXPECT_EQ(line.options->interval, std::chrono::seconds(60));
    EXPECT_EQ(line.options->listen.host, "localhost");
    EXPECT_EQ(line.options->listen.port, 9839);
    EXPECT_EQ(line.options->config, "");

    // "测试测试" is four characters of two bytes each in code page 936, which is exactly the 8-byte
    // limit a VendorID is checked against.
    line = ParseCommandLine({"--vendor-id=00000000", "--vendor-id", "测试测试", "--interval=10",
                             "--web.listen-address=:9100", "--config", "my.ini"});
    ASSERT_TRUE(line.options) << line.message;
    EXPECT_EQ(line.options->vendorIds, (std::vector<std::string>{"00000000", "测试测试"}));
    EXPECT_EQ(line.options->interval, std::chrono::seconds(10));
    EXPECT_EQ(line.options->listen.host, "");
    EXPECT_EQ(line.options->listen.port, 9100);
    EXPECT_EQ(line.options->listenText, ":9100");
    EXPECT_EQ(line.options->config, "my.ini");
}

TEST(Options, HelpNamesTheDefaultPort) {
    // --help wins even after a valid option: no options come back, and the status is kStopped
    // rather than kUsage, so a caller can tell a help request from a mistake.
    const CommandLine line = ParseCommandLine({"--vendor-id", "00000000", "--help"});
    EXPECT_FALSE(line.options);
    EXPECT_EQ(line.exitStatus, kStopped);
    // rfind from position 0 can match only at the start, so this checks that the message begins
    // with "Usage:".
    EXPECT_EQ(line.message.rfind("Usage:\n", 0), 0u);
    EXPECT_NE(line.message.find("(default localhost:9839)"), std::string::npos) << line.message;
}

// Only a prefix of the message is compared, so each case gives just enough of the first line to
// pin down which check fired.
struct BadCase {
    std::vector<std::string> args;
    std::string message;  // the first line of what it says
};

TEST(Options, UsageErrorsNameWhatIsWrong) {
    // The length cases bracket the 1 to 8 byte range: an empty value, nine ASCII bytes, and a
    // fifth two-byte character that makes 10 bytes. The interval cases 9 and 86401 each lie one
    // step outside their range, while "1m" and "-60" show that only a plain whole number is taken.
    // IPv6 forms are refused with or without brackets, as are a port above 65535, an empty port
    // and a port with a sign.
    const BadCase cases[] = {
        {{}, "at least one --vendor-id is needed"},
        {{"--vendor-id", ""}, "--vendor-id : a VendorID is 1 to 8 bytes in code page 936"},
        // Only the first 8 bytes would reach the key service.
        {{"--vendor-id", "123456789"}, "--vendor-id 123456789: a VendorID"},
        {{"--vendor-id", "测试测试测"}, "--vendor-id 测试测试测: a VendorID"},
        {{"--vendor-id", "ab\xF0\x9F\x94\x91"}, "--vendor-id ab\xF0\x9F\x94\x91: a VendorID"},
        {{"--vendor-id", "ab\tcd"}, "--vendor-id ab\tcd: a VendorID"},
        {{"--vendor-id", "ab\xFF"}, "--vendor-id ab\xFF: a VendorID"},
        {{"--vendor-id", "1", "--vendor-id=1"}, "--vendor-id 1 is given twice"},
        {{"--vendor-id", "1", "--interval", "9"},
         "--interval takes whole seconds from 10 to 86400"},
        {{"--vendor-id", "1", "--interval", "86401"}, "--interval takes whole seconds"},
        {{"--vendor-id", "1", "--interval", "1m"}, "--interval takes whole seconds"},
        {{"--vendor-id", "1", "--interval", "-60"}, "--interval takes whole seconds"},
        {{"--vendor-id", "1", "--web.listen-address", "9839"},
         "--web.listen-address 9839: expected HOST:PORT or :PORT"},
        {{"--vendor-id", "1", "--web.listen-address", "[::1]:9839"},
         "--web.listen-address [::1]:9839: expected"},
        {{"--vendor-id", "1", "--web.listen-address", "::1:9839"},
         "--web.listen-address ::1:9839: expected"},
        {{"--vendor-id", "1", "--web.listen-address", "localhost:65536"},
         "--web.listen-address localhost:65536: expected"},
        {{"--vendor-id", "1", "--web.listen-address", "localhost:"},
         "--web.listen-address localhost:: expected"},
        {{"--vendor-id", "1", "--web.listen-address", "localhost:+80"},
         "--web.listen-address localhost:+80: expected"},
        {{"--vendor-id", "1", "--listen", ":1"}, "unknown option --listen"},
        {{"--vendor-id", "1", "00000000"}, "unexpected argument 00000000"},
        {{"--vendor-id"}, "--vendor-id needs a value"},
    };
    // Every case must fail with kUsage, start with the program name and the expected words, and
    // also carry the hint to try --help.
    for (const BadCase& c : cases) {
        const CommandLine line = ParseCommandLine(c.args);
        EXPECT_FALSE(line.options) << c.message;
        EXPECT_EQ(line.exitStatus, kUsage) << c.message;
        EXPECT_EQ(line.message.rfind("kestrin-exporter: " + c.message, 0), 0u) << line.message;
        EXPECT_NE(line.message.find("\nTry 'kestrin-exporter --help'.\n"), std::string::npos);
    }
}

TEST(ListenAddress, HostsListenedOn) {
    EXPECT_EQ(std::get<std::string>(ListenHostAddress({"", 9839})), "0.0.0.0");
    EXPECT_EQ(std::get<std::string>(ListenHostAddress({"127.0.0.1", 9839})), "127.0.0.1");
    // Without a look-up, since a minimal system may have no hosts file.
    EXPECT_EQ(std::get<std::string>(ListenHostAddress({"localhost", 9839})), "127.0.0.1");
    // The match on localhost ignores case, as host names do.
    EXPECT_EQ(std::get<std::string>(ListenHostAddress({"LocalHost", 9839})), "127.0.0.1");
    // A name under .localhost also counts as loopback.
    EXPECT_EQ(std::get<std::string>(ListenHostAddress({"metrics.localhost", 9839})), "127.0.0.1");
}

}  // namespace
}  // namespace exporter::test
