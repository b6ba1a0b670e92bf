/*
 * Plugs the libraries' prompts into the message-box layer. The handler maps a prompt to buttons
 * and an icon and shows it on the thread that owns the application object. It shows the box
 * directly when called on that thread. Otherwise it uses a blocking queued call that holds the
 * asking thread until the UI thread has the answer.
 */
#include "platform/ui/prompt_bridge.h"

#include <QApplication>
#include <QMetaObject>
#include <QThread>

#include "platform/prompt.h"
#include "platform/ui/message_box.h"

namespace platform::ui {
namespace {

PromptAnswer AskOnThisThread(const PromptRequest& r) {
    // Abort/retry/ignore prompts get an error icon and those three buttons; every other kind gets
    // a warning with OK.
    MessageButtons buttons = r.kind == PromptKind::kAbortRetryIgnore
                                 ? MessageButtons::kAbortRetryIgnore
                                 : MessageButtons::kOk;
    MessageIcon icon =
        r.kind == PromptKind::kAbortRetryIgnore ? MessageIcon::kError : MessageIcon::kWarning;
    switch (ShowMessage(QApplication::activeWindow(), QString::fromStdString(r.text),
                        QString::fromStdString(r.caption), icon, buttons)) {
        case MessageAnswer::kAbort:
            return PromptAnswer::kAbort;
        case MessageAnswer::kRetry:
            return PromptAnswer::kRetry;
        case MessageAnswer::kIgnore:
            return PromptAnswer::kIgnore;
        default:
            return PromptAnswer::kOk;
    }
}

}  // namespace

void InstallPromptBridge() {
    SetPromptHandler([](const PromptRequest& r) {
        QCoreApplication* app = QCoreApplication::instance();
        // Without an application object no box can be shown, so the prompt's own fallback answer
        // is returned.
        if (app == nullptr)
            return r.fallback;
        if (QThread::currentThread() == app->thread())
            return AskOnThisThread(r);
        // The answer stays the fallback if the queued call does not run.
        PromptAnswer answer = r.fallback;
        // The blocking connection returns only after the lambda has run on the UI thread, which
        // lets it capture answer and r by reference.
        QMetaObject::invokeMethod(
            app, [&] { answer = AskOnThisThread(r); }, Qt::BlockingQueuedConnection);
        return answer;
    });
}

}  // namespace platform::ui
