/*
 * Shows message boxes through one entry point. That entry point either hands the request to a
 * replaceable handler or builds a real modal QMessageBox. The handler is a global guarded by a
 * mutex. ShowMessage copies the handler under the lock and calls it after the lock is released, so
 * a handler may itself call ShowMessage or SetMessageHandler.
 */
#include "platform/ui/message_box.h"

#include <QApplication>
#include <QMessageBox>
#include <QThread>
#include <mutex>

namespace platform::ui {
namespace {

std::mutex gHandlerMutex;
MessageHandler gHandler;

QMessageBox::Icon ToQt(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::kInformation:
            return QMessageBox::Information;
        case MessageIcon::kWarning:
            return QMessageBox::Warning;
        case MessageIcon::kError:
            return QMessageBox::Critical;
        case MessageIcon::kQuestion:
            return QMessageBox::Question;
        case MessageIcon::kNone:
            break;
    }
    return QMessageBox::NoIcon;
}

MessageAnswer ShowReal(const MessageRequest& r) {
    // An empty caption falls back to the application name.
    QMessageBox box(ToQt(r.icon), r.caption.isEmpty() ? QApplication::applicationName() : r.caption,
                    r.text, QMessageBox::NoButton, r.owner);
    switch (r.buttons) {
        case MessageButtons::kOk:
            box.setStandardButtons(QMessageBox::Ok);
            break;
        case MessageButtons::kAbortRetryIgnore:
            box.setStandardButtons(QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore);
            break;
        case MessageButtons::kYesNo:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            break;
    }
    // exec blocks in a local event loop until the box closes; any result other than the five
    // mapped buttons, Ok included, reads as kOk.
    switch (box.exec()) {
        case QMessageBox::Abort:
            return MessageAnswer::kAbort;
        case QMessageBox::Retry:
            return MessageAnswer::kRetry;
        case QMessageBox::Ignore:
            return MessageAnswer::kIgnore;
        case QMessageBox::Yes:
            return MessageAnswer::kYes;
        case QMessageBox::No:
            return MessageAnswer::kNo;
        default:
            return MessageAnswer::kOk;
    }
}

}  // namespace

MessageAnswer ShowMessage(QWidget* owner, const QString& text, const QString& caption,
                          MessageIcon icon, MessageButtons buttons) {
    MessageHandler handler;
    {
        std::lock_guard lock(gHandlerMutex);
        handler = gHandler;
    }
    MessageRequest request{owner, text, caption, icon, buttons};
    // An empty std::function tests false, so clearing the handler brings back the real boxes.
    if (handler)
        return handler(request);
    return ShowReal(request);
}

MessageHandler SetMessageHandler(MessageHandler handler) {
    std::lock_guard lock(gHandlerMutex);
    // The swap leaves the old handler in the argument, which is returned so the caller can put it
    // back.
    std::swap(gHandler, handler);
    return handler;
}

}  // namespace platform::ui
