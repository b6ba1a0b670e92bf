#pragma once
// The main dialog shown against the stand-in serving one device of version
// 2.1, which it has opened.
#include <gtest/gtest.h>

#include "testconsole/tests/device_server.h"
#include "testconsole/tests/test_scenarios.h"
#include "testconsole/tests/widgets.h"
#include "testconsole/user_test_v2_dlg.h"

namespace testconsole::test {

class DialogWithDevice : public ::testing::Test {
protected:
    DialogWithDevice()
        : server_(scenario::Server(1) + scenario::Device(1, 0x20001)), dir_(server_.TcpPort()) {}

    void SetUp() override {
        ASSERT_TRUE(server_.Started());
        ASSERT_TRUE(ShowAndConnect(dlg_));
        ASSERT_EQ(ItemTexts(Bar()), (std::vector<QString>{"执行文件", "重新连接"}));
    }

    controls::COutBarCtrl& Bar() { return *Part<controls::COutBarCtrl>(dlg_, "outBar"); }

    DeviceServer server_;
    WorkingDirectory dir_;
    User_Test_V2Dlg dlg_;
};

}  // namespace testconsole::test
