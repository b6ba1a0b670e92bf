#pragma once
// The main dialog started against the stand-in serving one device of
// version 2.1, which it has opened.
#include <gtest/gtest.h>

#include "device_server.h"
#include "test_scenarios.h"
#include "testconsole/user_test_v2_dlg.h"

class DialogWithDevice : public testing::Test {
protected:
    DialogWithDevice()
        : server_(testscenario::Server(1) + testscenario::Device(1, 0x20001)),
          dir_(server_.TcpPort()) {}

    void SetUp() override {
        ASSERT_TRUE(server_.Started());
        dlg_.OnInitDialog();
        ASSERT_EQ(dlg_.m_bDeviceOpen, 1);
    }

    DeviceServer server_;
    WorkingDirectory dir_;
    User_Test_V2Dlg dlg_;
};
