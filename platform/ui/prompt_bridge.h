#pragma once
// Routes the libraries' prompts (platform/prompt.h) to message boxes, shown
// by the user-interface thread even when a worker thread asks.
namespace platform::ui {

void InstallPromptBridge();

}  // namespace platform::ui
