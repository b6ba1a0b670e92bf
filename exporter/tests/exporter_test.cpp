// kestrin-exporter against keyservice-sim, scraped over loopback as
// Prometheus does, and compared with kestrinctl sessions of the same key.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iomanip>
#include <memory>
#include <set>
#include <sstream>
#include <thread>

#include "exporter/tests/exporter_process.h"
#include "exporter/tests/promtool.h"
#include "exporter/tests/scrape.h"
#include "keyclient/client_option.h"
#include "keyclient/tests/fake_service.h"
#include "peers/keyservice/sim_process.h"
#include "platform/process_info.h"

namespace exporter::test {
namespace {

using namespace std::chrono_literals;

// Label of the one key every test here walks. Series keys are built by text, so label order and
// quoting must match the exporter's output exactly.
const std::string kVendor = "vendor_id=\"00000000\"";

// Scenario files in the source tree, passed to keyservice-sim's --scenario.
std::string Scenario(const std::string& name) {
    return std::string(NETKEY_SOURCE_DIR) + "/peers/keyservice/scenarios/" + name;
}

// A stand-in serving `scenario`, and a clicfg.ini that reaches it.
struct StandIn {
    // Port 0 lets the simulator take a free port. The clicfg.ini that reaches it is written before
    // any exporter starts, so the file exists when the exporter reads it.
    explicit StandIn(const std::string& scenario)
        : sim(std::vector<std::string>{"--scenario", scenario, "--port", "0"}) {
        dir.Write("clicfg.ini", sim.ClientConfig(1));
    }
    std::string Config() const { return dir.Path() + "/clicfg.ini"; }

    // Declared before sim, so the folder is created first and removed last, after the simulator
    // has been destroyed.
    keyclient::test::TempDir dir;
    keyservice::SimProcess sim;
};

std::unique_ptr<ExporterProcess> StartExporter(const std::string& config) {
    return std::make_unique<ExporterProcess>(
        std::vector<std::string>{"--config", config, "--vendor-id", "00000000", "--interval", "10",
                                 "--web.listen-address", "127.0.0.1:0"});
}

// Returns -1 when the series is missing, for example after a failed scrape with an empty body, so
// the value is below any count AfterWalks waits for.
double Walks(const std::map<std::string, double>& samples) {
    const auto found = samples.find("kestrin_walks_total{" + kVendor + "}");
    return found == samples.end() ? -1 : found->second;
}

// Scrapes until `walks` walks of the key have ended; the last scrape.
Scrape AfterWalks(const ExporterProcess& exporter, double walks, std::chrono::seconds wait = 60s) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    Scrape scrape;
    // do/while scrapes at least once even with a zero wait, and then every 50 ms.
    do {
        scrape = ScrapeMetrics(exporter.Port());
        if (Walks(Samples(scrape.body)) >= walks)
            return scrape;
        std::this_thread::sleep_for(50ms);
    } while (std::chrono::steady_clock::now() < deadline);
    // On timeout the failure carries the exporter's log and the last body or error. The last
    // scrape is still returned, so the caller's own checks also run and report.
    ADD_FAILURE() << "no walk " << walks << " within " << wait.count() << " s; log:\n"
                  << exporter.Log() << "\nlast scrape:\n"
                  << scrape.body << scrape.error;
    return scrape;
}

std::string RunKestrinctl(const std::string& arguments) {
    // kestrinctl is taken from the test binary's folder. Only its standard output is read, which
    // is where --json prints.
    FILE* pipe =
        ::popen((platform::ExecutableDirectory() + "/kestrinctl " + arguments).c_str(), "r");
    std::string out;
    char buffer[4096];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, got);
    ::pclose(pipe);
    return out;
}

// kestrinctl shows times in UTC+8, as "YYYY-MM-DD hh:mm:ss".
double SecondsSince1970(const QString& shownUtc8) {
    // The text is parsed as if it were UTC and 8 hours are then taken off. A time shown as
    // 08:00:00 becomes 00:00:00 UTC of the same day, 28800 s less than timegm's result.
    std::tm t{};
    std::istringstream(shownUtc8.toStdString()) >> std::get_time(&t, "%Y-%m-%d %H:%M:%S");
    return static_cast<double>(::timegm(&t) - 8 * 3600);
}

// The parameter is a scenario file name; INSTANTIATE_TEST_SUITE_P below lists the names.
class ExporterScrape : public ::testing::TestWithParam<const char*> {};

// Every module and connection that kestrinctl lists, with the same values,
// and nothing else of the connections.
TEST_P(ExporterScrape, AgreesWithKestrinctlSessions) {
    StandIn standIn(Scenario(GetParam()));
    ASSERT_TRUE(standIn.sim.Ready());
    const auto exporter = StartExporter(standIn.Config());
    ASSERT_TRUE(exporter->Listening()) << exporter->Log();
    // Waits for one ended walk, so the values compared come from a walk and not from the zero
    // state before it.
    const Scrape scrape = AfterWalks(*exporter, 1);
    EXPECT_EQ(scrape.status, 200);
    // The content type of Prometheus's text exposition format, version 0.0.4.
    EXPECT_EQ(scrape.contentType, "text/plain; version=0.0.4; charset=utf-8");
    const auto samples = Samples(scrape.body);
    EXPECT_EQ(samples.at("kestrin_up{" + kVendor + "}"), 1);
    EXPECT_EQ(samples.at("kestrin_walk_failures_total{" + kVendor + "}"), 0);
    EXPECT_GT(samples.at("kestrin_walk_exchanges_total{" + kVendor + "}"), 64);

    // kestrinctl reads the same clicfg.ini, so both programs ask the same simulator.
    const QJsonDocument sessions = QJsonDocument::fromJson(QByteArray::fromStdString(
        RunKestrinctl("--config " + standIn.Config() + " sessions 00000000 --json")));
    ASSERT_TRUE(sessions.isArray());
    ASSERT_FALSE(sessions.array().isEmpty());
    std::set<std::string> hosts;
    for (const QJsonValue& value : sessions.array()) {
        const QJsonObject row = value.toObject();
        // Labels are built in the exporter's order: vendor_id, module, then address. Module 0 and
        // host 00-1a-2b-3c-4d-5e give vendor_id="00000000",module="0",address="00-1a-2b-3c-4d-5e".
        const std::string module = "module=\"" + std::to_string(row["module"].toInt()) + "\"";
        const std::string ofModule = kVendor + "," + module;
        const std::string ofHost =
            ofModule + ",address=\"" + row["address"].toString().toStdString() + "\"";
        SCOPED_TRACE(ofHost);
        // A set, so a host that is listed more than once for a module counts once, like the single
        // series the exporter keeps per host and module.
        hosts.insert(ofHost);
        EXPECT_EQ(samples.count("kestrin_module_info{" + ofModule + ",open_mode=\"" +
                                row["open"].toString().toStdString() + "\"}"),
                  1u);
        EXPECT_EQ(samples.at("kestrin_module_connections{" + ofModule + "}"),
                  row["current"].toDouble());
        EXPECT_EQ(samples.at("kestrin_module_max_connections{" + ofModule + "}"),
                  row["max"].toDouble());
        EXPECT_EQ(samples.at("kestrin_connection_processes{" + ofHost + "}"),
                  row["shared"].toDouble());
        EXPECT_EQ(samples.at("kestrin_connection_use_state{" + ofHost + "}"),
                  row["use_state"].toDouble());
        EXPECT_EQ(samples.at("kestrin_connection_last_connect_timestamp_seconds{" + ofHost + "}"),
                  SecondsSince1970(row["last_connection"].toString()));
    }
    std::size_t connectionSeries = 0;
    for (const auto& [series, value] : samples)
        connectionSeries += series.starts_with("kestrin_connection_processes{");
    EXPECT_EQ(connectionSeries, hosts.size());
}

TEST_P(ExporterScrape, PromtoolAcceptsIt) {
    if (PromtoolPath().empty())
        GTEST_SKIP() << kNoPromtool;
    StandIn standIn(Scenario(GetParam()));
    const auto exporter = StartExporter(standIn.Config());
    ASSERT_TRUE(exporter->Listening()) << exporter->Log();
    // The body after one ended walk goes to promtool check metrics, which must succeed and print
    // nothing, warnings included.
    const ToolRun run = RunPromtool({"check", "metrics"}, AfterWalks(*exporter, 1).body);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output, "");
}

INSTANTIATE_TEST_SUITE_P(Keys, ExporterScrape, ::testing::Values("demo.ini", "heavy.ini"),
                         [](const auto& info) {
                             // Test names must be identifiers and the file names contain dots, so
                             // each scenario gets a fixed name: Sample for demo.ini, Heavy for the
                             // other.
                             return std::string(info.param).substr(0, 4) == "demo" ? "Sample"
                                                                                   : "Heavy";
                         });

// The stand-in stopped: connections are taken and never answered.
TEST(Exporter, StalledKeyServiceNeitherBlocksScrapesNorTheStop) {
    StandIn standIn(Scenario("demo.ini"));
    ASSERT_TRUE(standIn.sim.Ready());
    ::kill(standIn.sim.Pid(), SIGSTOP);
    const auto exporter = StartExporter(standIn.Config());
    ASSERT_TRUE(exporter->Listening()) << exporter->Log();
    // Its first find waits for the stand-in meanwhile.
    std::this_thread::sleep_for(200ms);
    // A 2 s limit: the page must come from the state the exporter already holds, not wait for the
    // hanging walk.
    const Scrape scrape = ScrapeMetrics(exporter->Port(), 2s);
    EXPECT_EQ(scrape.status, 200) << scrape.error;
    const auto samples = Samples(scrape.body);
    // Both are 0 because no walk has ended yet.
    EXPECT_EQ(samples.at("kestrin_up{" + kVendor + "}"), 0);
    EXPECT_EQ(samples.at("kestrin_walks_total{" + kVendor + "}"), 0);
    // The page a browser finds, and nothing else.
    const Scrape landing = ScrapeMetrics(exporter->Port(), 2s, "/");
    EXPECT_EQ(landing.status, 200);
    EXPECT_NE(landing.body.find("<a href=\"/metrics\">"), std::string::npos) << landing.body;
    // Paths other than "/" and "/metrics" get 404, including a path under /metrics and a file
    // name.
    EXPECT_EQ(ScrapeMetrics(exporter->Port(), 2s, "/metrics/x").status, 404);
    EXPECT_EQ(ScrapeMetrics(exporter->Port(), 2s, "/index.html").status, 404);

    std::chrono::milliseconds took{};
    EXPECT_EQ(exporter->Terminate(5s, &took), 0) << exporter->Log();
    // Exit status 0 is kStopped. Ending within 1 s while a walk still hangs shows that the stop
    // does not wait for that walk.
    EXPECT_LE(took, 1s);
}

// Copies the scenario with the text from the first "KeyHandle=" to the end of its line replaced by
// the new handle. The scenario must contain that key.
std::string WithKeyHandle(const std::string& scenario, const std::string& handle) {
    std::ifstream in(scenario);
    std::stringstream text;
    text << in.rdbuf();
    std::string s = text.str();
    const std::size_t at = s.find("KeyHandle=");
    s.replace(at, s.find('\n', at) - at, "KeyHandle=" + handle);
    return s;
}

// The stand-in goes away, then comes back as a new service whose handles
// differ: the failed walk serves the last values with kestrin_up at 0, and
// the next walk opens the key again.
TEST(Exporter, FailedWalkServesTheLastValuesUntilTheKeyIsBack) {
    keyclient::test::TempDir dir;
    // The restarted simulator gives the key another handle, so the exporter cannot reuse the
    // handle it held and has to open the key again.
    dir.Write("restarted.ini", WithKeyHandle(Scenario("demo.ini"), "0x4B53FFFF"));
    auto first = std::make_unique<keyservice::SimProcess>(
        std::vector<std::string>{"--scenario", Scenario("demo.ini"), "--port", "0"});
    ASSERT_TRUE(first->Ready());
    // The stand-in that comes back listens on the same port.
    const std::string port = std::to_string(first->TcpPort());
    dir.Write("clicfg.ini", first->ClientConfig(1));
    const auto exporter = StartExporter(dir.Path() + "/clicfg.ini");
    ASSERT_TRUE(exporter->Listening()) << exporter->Log();
    const auto good = Samples(AfterWalks(*exporter, 1).body);
    const std::string ofKey = "{" + kVendor + "}";
    const std::string module = "kestrin_module_connections{" + kVendor + ",module=\"0\"}";
    const std::string host =
        "kestrin_connection_processes{" + kVendor + ",module=\"0\",address=\"00-1a-2b-3c-4d-5e\"}";
    ASSERT_EQ(good.count(module), 1u);
    ASSERT_EQ(good.count(host), 1u);

    // Destroys the first simulator, so the exporter's next walk gets no answers: that is walk 2.
    first.reset();
    const auto failed = Samples(AfterWalks(*exporter, 2).body);
    EXPECT_EQ(failed.at("kestrin_up" + ofKey), 0);
    EXPECT_EQ(failed.at("kestrin_walk_failures_total" + ofKey), 1);
    // The queries in flight when the service went away, at least the one
    // the walk ended at.
    EXPECT_GE(failed.at("kestrin_walk_failed_exchanges_total" + ofKey), 1);
    // Only requests that were in flight can go unanswered, so the count is bounded by keyclient's
    // default in-flight limit.
    EXPECT_LE(failed.at("kestrin_walk_failed_exchanges_total" + ofKey),
              keyclient::kDefaultMaxInFlight);
    // The module and host series of the failed walk still hold the values of walk 1.
    EXPECT_EQ(failed.at(module), good.at(module));
    EXPECT_EQ(failed.at(host), good.at(host));
    EXPECT_EQ(failed.at("kestrin_last_successful_walk_timestamp_seconds" + ofKey),
              good.at("kestrin_last_successful_walk_timestamp_seconds" + ofKey));
    EXPECT_NE(exporter->Log().find("walk of VendorID 00000000 failed: a query got no answer ("),
              std::string::npos)
        << exporter->Log();

    // Listens on the first simulator's port with the new handle; walk 3 must open the key there.
    keyservice::SimProcess restarted({"--scenario", dir.Path() + "/restarted.ini", "--port", port});
    ASSERT_TRUE(restarted.Ready()) << restarted.Log();
    const auto back = Samples(AfterWalks(*exporter, 3).body);
    EXPECT_EQ(back.at("kestrin_up" + ofKey), 1);
    // Still 1: walk 3 succeeded, and the failure counter does not go back down.
    EXPECT_EQ(back.at("kestrin_walk_failures_total" + ofKey), 1);
    EXPECT_EQ(back.at(host), good.at(host));
}

TEST(Exporter, RefusesWhatItCannotServe) {
    // A port that is taken.
    const int taken = keyclient::test::Bound(SOCK_STREAM);
    sockaddr_in address{};
    socklen_t length = sizeof address;
    ::getsockname(taken, reinterpret_cast<sockaddr*>(&address), &length);
    const std::string busy = "127.0.0.1:" + std::to_string(ntohs(address.sin_port));

    struct Case {
        std::string arguments;
        int status;
        std::string output;
    };
    // Status 2 is kUsage, for a VendorID longer than 8 bytes, and 3 is kCannotServe, for the busy
    // port and the missing file. The output is compared in full, with both streams merged.
    const Case cases[] = {
        {"--vendor-id 123456789", 2,
         "kestrin-exporter: --vendor-id 123456789: a VendorID is 1 to 8 bytes in code page 936, "
         "without control characters\nTry 'kestrin-exporter --help'.\n"},
        {"--vendor-id 00000000 --web.listen-address " + busy, 3,
         "kestrin-exporter: cannot listen on " + busy +
             ": the address is in use or not this machine's\n"},
        {"--vendor-id 00000000 --config /nonexistent/clicfg.ini", 3,
         "kestrin-exporter: cannot read the configuration file /nonexistent/clicfg.ini: No such "
         "file or directory\n"},
    };
    for (const Case& c : cases) {
        const ProgramRun run = RunExporter(c.arguments);
        EXPECT_EQ(run.status, c.status) << c.arguments;
        EXPECT_EQ(run.output, c.output) << c.arguments;
    }
    ::close(taken);
}

}  // namespace
}  // namespace exporter::test
