/*
 * Starts child processes for UI tests. Spawn merges an environment into the test's own and starts
 * a program, and EndsWithin reaps it. VirtualScreen starts Xvfb, reads its display number from a
 * pipe on fd 3 and runs xdotool against that display. Each xdotool call writes to xdotool.out in
 * the given folder and reads it back, so calls sharing a folder must not overlap; the waiting
 * queries retry every 50 ms until their deadline.
 */
#include "platform/ui/tests/virtual_screen.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <thread>

#include "platform/process_info.h"

extern char** environ;

namespace platform::ui::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

}  // namespace

pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& environment,
            const std::string& folder, const std::string& output,
            posix_spawn_file_actions_t* more) {
    std::vector<std::string> variables = environment;
    for (char** v = environ; *v != nullptr; ++v) {
        const std::string variable = *v;
        // The name keeps its "=", so an entry for "DISPLAYX" does not replace "DISPLAY="; an
        // inherited entry without "=" gets an empty name, which every entry of `environment`
        // starts with, so it is dropped whenever `environment` is not empty.
        const std::string name = variable.substr(0, variable.find('=') + 1);
        bool replaced = false;
        for (const std::string& mine : environment)
            replaced = replaced || mine.starts_with(name);
        if (!replaced)
            variables.push_back(variable);
    }
    // The pointers borrow from `args` and `variables`, which outlive posix_spawnp; each array ends
    // with the null entry it requires.
    std::vector<char*> argv, envp;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const std::string& v : variables)
        envp.push_back(const_cast<char*>(v.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t own;
    posix_spawn_file_actions_t* actions = more;
    // A caller's file actions are used and then destroyed here too, so the caller must not destroy
    // them again.
    if (actions == nullptr) {
        actions = &own;
        posix_spawn_file_actions_init(actions);
    }
    // Actions run in the order they were added, so the child changes folder before it opens
    // `output`, and standard error then joins that file.
    posix_spawn_file_actions_addchdir_np(actions, folder.c_str());
    if (!output.empty()) {
        posix_spawn_file_actions_addopen(actions, STDOUT_FILENO, output.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(actions, STDOUT_FILENO, STDERR_FILENO);
    }
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], actions, nullptr, argv.data(), envp.data()) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(actions);
    return pid;
}

bool EndsWithin(pid_t pid, std::chrono::milliseconds limit) {
    const auto end = Clock::now() + limit;
    // Checks at least once even with a zero limit; WNOHANG makes waitpid return 0 while the child
    // still runs.
    do {
        if (::waitpid(pid, nullptr, WNOHANG) == pid)
            return true;
        std::this_thread::sleep_for(10ms);
    } while (Clock::now() < end);
    return false;
}

bool VirtualScreenTools() {
    return std::system("command -v Xvfb >/dev/null && command -v xdotool >/dev/null") == 0;
}

VirtualScreen::VirtualScreen() {
    int ready[2];
    // O_CLOEXEC keeps both ends out of Xvfb; the dup2 action hands it the write end as fd 3, which
    // dup2 leaves open across exec.
    if (::pipe2(ready, O_CLOEXEC) != 0)
        return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ready[1], 3);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_ = Spawn({"Xvfb", "-displayfd", "3", "-nolisten", "tcp", "-screen", "0", "1024x768x24"}, {},
                 ".", "", &actions);
    ::close(ready[1]);
    std::string number;
    char c = 0;
    pollfd entry{ready[0], POLLIN, 0};
    // Reads a byte at a time until the newline, end of file, or 10 s without data; closing the
    // write end first lets end of file arrive if Xvfb exits or never started. Xvfb writing "5\n"
    // gives name_ ":5".
    while (::poll(&entry, 1, 10000) > 0 && ::read(ready[0], &c, 1) == 1 && c != '\n')
        number += c;
    ::close(ready[0]);
    if (!number.empty())
        name_ = ":" + number;
}

VirtualScreen::~VirtualScreen() {
    // pid_ stays -1 when Spawn failed, and then nothing is stopped.
    if (pid_ > 0)
        platform::StopChildProcess(pid_, 2s);
}

std::vector<std::string> VirtualScreen::XdotoolLines(std::vector<std::string> args,
                                                     const std::string& folder) const {
    args.insert(args.begin(), "xdotool");
    const pid_t pid = Spawn(args, {"DISPLAY=" + name_}, folder, folder + "/xdotool.out");
    ::waitpid(pid, nullptr, 0);
    std::ifstream in(folder + "/xdotool.out");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::string VirtualScreen::Xdotool(std::vector<std::string> args, const std::string& folder) const {
    const std::vector<std::string> lines = XdotoolLines(std::move(args), folder);
    return lines.empty() ? std::string() : lines.front();
}

Window VirtualScreen::WindowOf(pid_t pid, const std::string& folder) const {
    // The sleep sits in the loop's increment, so it only follows a try that found nothing.
    for (auto end = Clock::now() + 30s; Clock::now() < end; std::this_thread::sleep_for(50ms)) {
        const std::string found =
            Xdotool({"search", "--onlyvisible", "--pid", std::to_string(pid)}, folder);
        if (!found.empty())
            return std::stoul(found);
    }
    return 0;
}

bool VirtualScreen::TitleHolds(Window window, const std::string& text,
                               const std::string& folder) const {
    for (auto end = Clock::now() + 10s; Clock::now() < end; std::this_thread::sleep_for(50ms)) {
        if (Xdotool({"getwindowname", std::to_string(window)}, folder).find(text) !=
            std::string::npos) {
            return true;
        }
    }
    return false;
}

bool VirtualScreen::WindowNamed(const std::string& name, const std::string& folder,
                                std::chrono::milliseconds wait) const {
    const auto end = Clock::now() + wait;
    do {
        if (!Xdotool({"search", "--onlyvisible", "--name", name}, folder).empty())
            return true;
        std::this_thread::sleep_for(50ms);
    } while (Clock::now() < end);
    return false;
}

bool VirtualScreen::WindowsShown(pid_t pid, std::size_t count, const std::string& folder) const {
    for (auto end = Clock::now() + 10s; Clock::now() < end; std::this_thread::sleep_for(50ms)) {
        if (XdotoolLines({"search", "--onlyvisible", "--pid", std::to_string(pid)}, folder)
                .size() >= count) {
            return true;
        }
    }
    return false;
}

}  // namespace platform::ui::test
