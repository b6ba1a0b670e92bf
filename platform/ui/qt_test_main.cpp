// Entry point of every widget test: Qt's offscreen platform unless a display
// is asked for, and message boxes that answer at once instead of blocking.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "platform/ui/message_box.h"

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    platform::ui::SetMessageHandler([](const platform::ui::MessageRequest& r) {
        std::fprintf(stderr, "unexpected message box: %s\n", r.text.toUtf8().constData());
        ADD_FAILURE() << "a test showed a message box without expecting it: "
                      << r.text.toStdString();
        return platform::ui::MessageAnswer::kOk;
    });
    return RUN_ALL_TESTS();
}
