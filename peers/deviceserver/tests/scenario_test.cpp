/*
 * Tests LoadScenario against the demo scenario of the source tree and against short INI texts
 * written into a fresh temporary directory for each test. Load writes every text to the same file
 * name, overwriting the previous one, and leaves any refusal message in error_ for checks on its
 * wording.
 */
#include "peers/deviceserver/scenario.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace deviceserver::test {
namespace {

class ScenarioTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp rewrites the XXXXXX in place, so the pattern must be a writable array.
        char pattern[] = "/tmp/scenario-test-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    // Removes the directory together with the file Load wrote.
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::optional<Scenario> Load(const std::string& text) {
        const std::string file = dir_ + "/s.ini";
        // The temporary stream is flushed and closed at the end of this statement, before
        // LoadScenario reads the file.
        std::ofstream(file) << text;
        return LoadScenario(file, &error_);
    }

    std::string dir_;
    std::string error_;
};

TEST_F(ScenarioTest, DemoScenario) {
    // Depends on the contents of demo.ini; NETKEY_SOURCE_DIR comes from the build.
    const auto scenario = LoadScenario(
        std::string(NETKEY_SOURCE_DIR) + "/peers/deviceserver/scenarios/demo.ini", &error_);
    ASSERT_TRUE(scenario) << error_;
    ASSERT_EQ(scenario->devices.size(), 2u);
    const SimDevice& first = scenario->devices[0];
    EXPECT_EQ(first.identifier, "TRV00001");
    EXPECT_EQ(first.record.version, 0x20001u);
    EXPECT_EQ(first.record.handle, 0x101u);
    const Program* status = FindProgram(first, "NOEX");
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->kind, ProgramKind::kStatus);
    EXPECT_EQ(status->value, 0x6981u);
    EXPECT_EQ(FindProgram(first, "LONG")->value, 600u);
    // A name that no program has gives nullptr.
    EXPECT_EQ(FindProgram(first, "NONE"), nullptr);
    EXPECT_EQ(FindProgram(first, "SLOW")->kind, ProgramKind::kLate);
    EXPECT_EQ(FindProgram(first, "SLOW")->value, 11000u);
    EXPECT_EQ(FindProgram(first, "PART")->kind, ProgramKind::kSplit);
    EXPECT_EQ(FindProgram(first, "PART")->value, 3u);
    EXPECT_EQ(FindProgram(first, "PART")->pauseMs, 300u);
    EXPECT_EQ(scenario->discoveryAnswers, 1u);
}

TEST_F(ScenarioTest, DiscoveryAnswersAndTheFaultyPrograms) {
    const auto scenario = Load(
        "[server]\ndevices=1\ndiscovery_answers=2\n[device1]\nfile1=LATE late 500\n"
        "file2=PART split 4 20\nfile3=DUPL duplicate 300\n");
    ASSERT_TRUE(scenario) << error_;
    EXPECT_EQ(scenario->discoveryAnswers, 2u);
    EXPECT_EQ(scenario->enumeration, EnumerationKind::kRecords);
    ASSERT_EQ(scenario->devices[0].programs.size(), 3u);
    EXPECT_EQ(scenario->devices[0].programs[2].kind, ProgramKind::kDuplicate);
    EXPECT_EQ(scenario->devices[0].programs[2].value, 300u);
    // These texts have no devices key, so they load with an empty device list; the results are
    // dereferenced without a check.
    EXPECT_EQ(Load("[server]\nenumeration=too_small\n")->enumeration, EnumerationKind::kTooSmall);
    EXPECT_EQ(Load("[server]\nenumeration=silent\n")->enumeration, EnumerationKind::kSilent);
}

TEST_F(ScenarioTest, BadScenariosAreRefusedWithAReason) {
    // The refusals: a name not of 4 characters, status without a value, an unknown kind, 11
    // devices against the limit of 10, late and duplicate without a delay, split without a pause,
    // split with 0 segments, 0 discovery answers and an unknown enumeration word.
    EXPECT_FALSE(Load("[server]\ndevices=1\n[device1]\nfile1=TOOLONG echo\n"));
    // The message names the section and key of the bad line.
    EXPECT_NE(error_.find("device1/file1"), std::string::npos);
    EXPECT_FALSE(Load("[server]\ndevices=1\n[device1]\nfile1=ABCD status\n"));
    EXPECT_FALSE(Load("[server]\ndevices=1\n[device1]\nfile1=ABCD dance\n"));
    EXPECT_FALSE(Load("[server]\ndevices=11\n"));
    EXPECT_FALSE(Load("[server]\ndevices=1\n[device1]\nfile1=ABCD late\n"));
    EXPECT_FALSE(Load("[server]\ndevices=1\n[device1]\nfile1=ABCD split 3\n"));
    EXPECT_FALSE(Load("[server]\ndevices=1\n[device1]\nfile1=ABCD split 0 10\n"));
    EXPECT_FALSE(Load("[server]\ndevices=0\ndiscovery_answers=0\n"));
    EXPECT_FALSE(Load("[server]\ndevices=1\n[device1]\nfile1=ABCD duplicate\n"));
    EXPECT_FALSE(Load("[server]\nenumeration=sometimes\n"));
    EXPECT_NE(error_.find("server/enumeration"), std::string::npos);
    // A path that does not exist is refused before any key is read.
    EXPECT_FALSE(LoadScenario(dir_ + "/missing.ini", &error_));
    EXPECT_NE(error_.find("cannot read"), std::string::npos);
}

}  // namespace
}  // namespace deviceserver::test
