/*
 * Exercises the message-box seam through MessageRecorder. It checks that every request field
 * reaches the handler and that its answer comes back. It checks that nested recorders restore each
 * other. It also checks that a prompt raised on a worker thread is carried to the UI thread and
 * shown as a box.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QWidget>

#include "platform/ui/message_box.h"
#include "platform/ui/message_recorder.h"

using namespace platform::ui;

TEST(MessageBox, SeamSeesEveryFieldAndGivesTheAnswer) {
    QWidget owner;
    MessageRecorder recorder(MessageAnswer::kRetry);
    EXPECT_EQ(ShowMessage(&owner, "查找锁失败", "错误", MessageIcon::kError,
                          MessageButtons::kAbortRetryIgnore),
              MessageAnswer::kRetry);
    ASSERT_EQ(recorder.shown.size(), 1u);
    EXPECT_EQ(recorder.shown[0].owner, &owner);
    EXPECT_EQ(recorder.shown[0].text, QString("查找锁失败"));
    EXPECT_EQ(recorder.shown[0].caption, QString("错误"));
    EXPECT_EQ(recorder.shown[0].icon, MessageIcon::kError);
    EXPECT_EQ(recorder.shown[0].buttons, MessageButtons::kAbortRetryIgnore);
}

TEST(MessageBox, RecordersNestAndRestore) {
    MessageRecorder outer;
    {
        // The inner recorder takes over from the outer one until the block ends.
        MessageRecorder inner(MessageAnswer::kNo);
        EXPECT_EQ(ShowMessage(nullptr, "a"), MessageAnswer::kNo);
        EXPECT_EQ(inner.shown.size(), 1u);
    }
    // Once inner is destroyed, outer is the handler again and records only this box.
    ShowMessage(nullptr, "b");
    ASSERT_EQ(outer.shown.size(), 1u);
    EXPECT_EQ(outer.shown[0].text, QString("b"));
}

#include <thread>

#include "platform/prompt.h"
#include "platform/ui/prompt_bridge.h"

TEST(PromptBridge, WorkerThreadPromptIsShownByTheUiThread) {
    InstallPromptBridge();
    MessageRecorder recorder(MessageAnswer::kIgnore);
    platform::PromptAnswer answer = platform::PromptAnswer::kOk;
    std::thread worker([&] {
        // The worker blocks inside Prompt until the UI thread has shown the box and answered it.
        answer = platform::Prompt({"断言失败", "caption", platform::PromptKind::kAbortRetryIgnore,
                                   platform::PromptAnswer::kRetry});
    });
    // This thread owns the application, so it must pump events for the queued call to run; the
    // loop ends once the recorder has seen the box.
    while (recorder.shown.empty())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    worker.join();
    // Clears the prompt handler so that later tests do not route prompts through the bridge.
    platform::SetPromptHandler({});
    // The recorder's kIgnore is returned rather than the prompt's kRetry fallback.
    EXPECT_EQ(answer, platform::PromptAnswer::kIgnore);
    EXPECT_EQ(recorder.shown[0].text, QString("断言失败"));
    EXPECT_EQ(recorder.shown[0].buttons, MessageButtons::kAbortRetryIgnore);
}
