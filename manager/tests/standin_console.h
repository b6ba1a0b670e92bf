#pragma once
// The console against keyservice-sim through the real client library: the
// stand-in serves one of its scenarios and the process-wide library reads a
// configuration that reaches it.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTreeWidget>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "keyclient/tests/fake_service.h"
#include "manager/core/library_key_service.h"
#include "manager/kestrin_manager_dlg.h"
#include "manager/tests/console_driver.h"
#include "peers/keyservice/sim_process.h"
#include "resources/manager/dialog_templates.h"

namespace manager::test {

class StandIn : public ::testing::Test {
protected:
    // `replies`: lines of a [Replies] section added to the scenario.
    void Start(const char* scenario, const std::string& replies = {}) {
        std::string path =
            std::string(NETKEY_SOURCE_DIR) + "/peers/keyservice/scenarios/" + scenario;
        if (!replies.empty()) {
            std::ifstream given(path);
            std::stringstream text;
            text << given.rdbuf() << "\n[Replies]\n" << replies << "\n";
            path = scenarioDir_.Path() + "/" + scenario;
            scenarioDir_.Write(scenario, text.str());
        }
        sim_ = std::make_unique<keyservice::SimProcess>(
            std::vector<std::string>{"--scenario", path, "--port", "0"});
        ASSERT_TRUE(sim_->Ready());
        config_ = std::make_unique<keyclient::test::ConfigInUse>(sim_->ClientConfig());
        dialog_ = std::make_unique<CKestrinManagerDlg>(service_);
        dialog_->setUpdatesEnabled(false);  // no painting (see console_test.cpp)
        dialog_->show();
        walks_ = std::make_unique<WalkEnds>(dialog_.get());
    }
    ~StandIn() override {
        walks_.reset();
        dialog_.reset();
    }

    LibraryKeyService service_;
    keyclient::test::TempDir scenarioDir_;
    std::unique_ptr<keyservice::SimProcess> sim_;
    std::unique_ptr<keyclient::test::ConfigInUse> config_;
    std::unique_ptr<CKestrinManagerDlg> dialog_;
    std::unique_ptr<WalkEnds> walks_;

    QTreeWidget* Tree() { return Control<QTreeWidget>(dialog_.get(), kTree); }
    void Connect() { Control<QPushButton>(dialog_.get(), kConnectButton)->click(); }
};

}  // namespace manager::test
