/*
 * The recorder puts back the displaced handler in its destructor, so recorders nest correctly only
 * when they are destroyed in reverse order of creation.
 */
#pragma once
// For tests: records every message box shown while it lives and answers it.
#include <QString>
#include <vector>

#include "platform/ui/message_box.h"

namespace platform::ui {

class MessageRecorder {
public:
    explicit MessageRecorder(MessageAnswer answer = MessageAnswer::kOk) {
        // The handler captures this. Copying is deleted and so no move is declared, so the
        // recorder stays at one address while it is installed.
        previous_ = SetMessageHandler([this, answer](const MessageRequest& r) {
            shown.push_back(r);
            return answer;
        });
    }
    ~MessageRecorder() { SetMessageHandler(previous_); }
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    std::vector<QString> Texts() const {
        std::vector<QString> texts;
        for (const auto& r : shown)
            texts.push_back(r.text);
        return texts;
    }

    std::vector<MessageRequest> shown;

private:
    MessageHandler previous_;
};

}  // namespace platform::ui
