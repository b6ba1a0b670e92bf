#pragma once
// One way to show a message box, with a seam so that tests never block on a
// modal box and can see what would have been shown.
#include <QString>
#include <functional>

class QWidget;

namespace platform::ui {

enum class MessageIcon { kNone, kInformation, kWarning, kError, kQuestion };
enum class MessageButtons { kOk, kAbortRetryIgnore, kYesNo };
enum class MessageAnswer { kOk, kAbort, kRetry, kIgnore, kYes, kNo };

struct MessageRequest {
    QWidget* owner;
    QString text;
    QString caption;
    MessageIcon icon;
    MessageButtons buttons;
};

using MessageHandler = std::function<MessageAnswer(const MessageRequest&)>;

// Shows a modal box owned by `owner` (may be null) and returns the answer.
MessageAnswer ShowMessage(QWidget* owner, const QString& text, const QString& caption = QString(),
                          MessageIcon icon = MessageIcon::kNone,
                          MessageButtons buttons = MessageButtons::kOk);

// Replaces how boxes are shown; an empty handler restores the real boxes.
// Returns the previous handler.
MessageHandler SetMessageHandler(MessageHandler handler);

}  // namespace platform::ui
