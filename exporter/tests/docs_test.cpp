// The example configuration, alert rules and dashboard in docs/: valid for
// the tools that read them, and about metrics the exporter serves.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "exporter/key_metrics.h"
#include "exporter/tests/promtool.h"

namespace exporter::test {
namespace {

const std::string kDocs = std::string(NETKEY_SOURCE_DIR) + "/docs";

std::string Read(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(Docs, NameOnlyMetricsTheExporterServes) {
    std::set<std::string> served;
    for (const auto& family : MetricFamilies({KeyState("00000000")}))
        served.insert(family.name);
    const std::regex metric("kestrin_[a-z_]+");
    for (const char* file : {"prometheus/kestrin-alerts.yml", "prometheus/kestrin-alerts.test.yml",
                             "grafana/kestrin-dashboard.json"}) {
        const std::string text = Read(kDocs + "/" + file);
        ASSERT_FALSE(text.empty()) << file;
        std::size_t named = 0;
        for (auto m = std::sregex_iterator(text.begin(), text.end(), metric);
             m != std::sregex_iterator(); ++m, ++named) {
            EXPECT_EQ(served.count(m->str()), 1u) << file << " names " << m->str();
        }
        EXPECT_GT(named, 0u) << file;
    }
}

TEST(Docs, DashboardHasTheFirstPanelsAnAdministratorOpens) {
    QFile file(QString::fromStdString(kDocs + "/grafana/kestrin-dashboard.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QJsonParseError error;
    const QJsonDocument dashboard = QJsonDocument::fromJson(file.readAll(), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    std::set<std::string> titles;
    for (const QJsonValue& panel : dashboard.object()["panels"].toArray()) {
        titles.insert(panel["title"].toString().toStdString());
        EXPECT_FALSE(panel["targets"].toArray().isEmpty())
            << panel["title"].toString().toStdString();
    }
    EXPECT_EQ(titles.count("Connections and maximum per module"), 1u);
    EXPECT_EQ(titles.count("Hosts by connection age"), 1u);
}

TEST(Docs, PromtoolAcceptsConfigurationAndRules) {
    if (PromtoolPath().empty())
        GTEST_SKIP() << kNoPromtool;
    const std::string folder = kDocs + "/prometheus";
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"check", "config", folder + "/prometheus.yml"},
          {"check", "rules", folder + "/kestrin-alerts.yml"},
          {"test", "rules", folder + "/kestrin-alerts.test.yml"}}) {
        const ToolRun run = RunPromtool(args);
        EXPECT_EQ(run.status, 0) << args[0] << " " << args[1] << ":\n" << run.output;
    }
}

}  // namespace
}  // namespace exporter::test
