#pragma once
// A console program run as a user runs it, for tests: on an X server of the
// test's own (Xvfb), driven from outside with xdotool, its windows closed
// as a window manager closes them.
#include <spawn.h>
#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace platform::ui::test {

using Window = unsigned long;  // an X window's id

// Starts a program with `environment` added to (or replacing in) the test's
// own, in `folder`; its output goes to `output` when not empty. -1 when it
// could not be started.
pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& environment,
            const std::string& folder = ".", const std::string& output = "",
            posix_spawn_file_actions_t* more = nullptr);

// Reaps the child if it has ended within `limit`.
bool EndsWithin(pid_t pid, std::chrono::milliseconds limit);

// True when Xvfb and xdotool are installed.
bool VirtualScreenTools();

// An X server of the test's own, on a display number it picks itself.
class VirtualScreen {
public:
    VirtualScreen();
    ~VirtualScreen();
    VirtualScreen(const VirtualScreen&) = delete;
    VirtualScreen& operator=(const VirtualScreen&) = delete;

    bool Started() const { return !name_.empty(); }
    const std::string& Name() const { return name_; }

    // Runs xdotool here, in `folder` (where its output is kept); the first
    // line of its output.
    std::string Xdotool(std::vector<std::string> args, const std::string& folder) const;
    // Its output's lines.
    std::vector<std::string> XdotoolLines(std::vector<std::string> args,
                                          const std::string& folder) const;

    // The first visible window of `pid` once it is there; 0 when none comes
    // within 30 s (a busy machine starts a program slowly).
    Window WindowOf(pid_t pid, const std::string& folder) const;
    // True once `window`'s title holds `text`, within 10 s.
    bool TitleHolds(Window window, const std::string& text, const std::string& folder) const;
    // True once a visible window whose title matches `name` is there, within `wait`.
    bool WindowNamed(const std::string& name, const std::string& folder,
                     std::chrono::milliseconds wait = std::chrono::seconds(10)) const;
    // True once `pid` shows `count` visible windows or more, within 10 s.
    bool WindowsShown(pid_t pid, std::size_t count, const std::string& folder) const;

    // What a window manager sends when the user closes `window`
    // (WM_DELETE_WINDOW); false when the display cannot be opened.
    bool RequestClose(Window window) const;

private:
    pid_t pid_ = -1;
    std::string name_;
};

}  // namespace platform::ui::test
