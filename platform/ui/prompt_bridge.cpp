#include "platform/ui/prompt_bridge.h"

#include <QApplication>
#include <QMetaObject>
#include <QThread>

#include "platform/prompt.h"
#include "platform/ui/message_box.h"

namespace platform::ui {
namespace {

PromptAnswer AskOnThisThread(const PromptRequest& r) {
    MessageButtons buttons = r.kind == PromptKind::AbortRetryIgnore
                                 ? MessageButtons::AbortRetryIgnore
                                 : MessageButtons::Ok;
    MessageIcon icon =
        r.kind == PromptKind::AbortRetryIgnore ? MessageIcon::Error : MessageIcon::Warning;
    switch (ShowMessage(QApplication::activeWindow(), QString::fromStdString(r.text),
                        QString::fromStdString(r.caption), icon, buttons)) {
        case MessageAnswer::Abort:
            return PromptAnswer::Abort;
        case MessageAnswer::Retry:
            return PromptAnswer::Retry;
        case MessageAnswer::Ignore:
            return PromptAnswer::Ignore;
        default:
            return PromptAnswer::Ok;
    }
}

}  // namespace

void InstallPromptBridge() {
    SetPromptHandler([](const PromptRequest& r) {
        QCoreApplication* app = QCoreApplication::instance();
        if (app == nullptr)
            return r.fallback;
        if (QThread::currentThread() == app->thread())
            return AskOnThisThread(r);
        PromptAnswer answer = r.fallback;
        QMetaObject::invokeMethod(
            app, [&] { answer = AskOnThisThread(r); }, Qt::BlockingQueuedConnection);
        return answer;
    });
}

}  // namespace platform::ui
