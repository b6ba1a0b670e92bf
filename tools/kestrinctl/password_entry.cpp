#include "tools/kestrinctl/password_entry.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>

#include "resources/manager/string_table.h"

namespace kestrinctl {
namespace {

constexpr std::size_t kMaxLine = 1024;  // far past what a login takes

// The terminal whose echo is off, and its settings before; read by the
// signal handler, so plain values set before it is installed.
int gTerminal = -1;
termios gSaved{};
termios gSilent{};

// The signals that end or stop the process while the password is typed.
constexpr std::array kSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP};
std::array<struct sigaction, kSignals.size()> gPrevious{};

void OnSignal(int signal) {
    const int saved = errno;
    // Echo comes back before the signal does what it does by default.
    ::tcsetattr(gTerminal, TCSAFLUSH, &gSaved);
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    struct sigaction ours {};
    ::sigaction(signal, &fallback, &ours);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(signal);
    // Only a stop comes back here, once the process is continued.
    ::sigaction(signal, &ours, nullptr);
    ::tcsetattr(gTerminal, TCSAFLUSH, &gSilent);
    errno = saved;
}

// Reads up to the line end, byte by byte, so that nothing after it is taken
// and no copy of the text is left in a grown buffer.
void ReadLine(int fd, std::string& line) {
    line.clear();
    line.reserve(kMaxLine);
    for (;;) {
        char c = 0;
        const ssize_t got = ::read(fd, &c, 1);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0 || c == '\n')
            break;
        if (line.size() < kMaxLine)
            line += c;
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
}

void ReadFromTerminal(std::string& password) {
    // The terminal itself, so that the prompt shows even when standard
    // output and error go elsewhere.
    int terminal = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    const bool own = terminal >= 0;
    if (!own)
        terminal = STDIN_FILENO;
    const int promptTo = own ? terminal : STDERR_FILENO;
    if (::tcgetattr(terminal, &gSaved) != 0) {
        if (own)
            ::close(terminal);
        ReadLine(STDIN_FILENO, password);
        return;
    }
    gTerminal = terminal;
    gSilent = gSaved;
    gSilent.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHOE | ECHOK | ECHONL);

    struct sigaction handler {};
    handler.sa_handler = OnSignal;
    sigemptyset(&handler.sa_mask);
    for (std::size_t i = 0; i < kSignals.size(); ++i)
        ::sigaction(kSignals[i], &handler, &gPrevious[i]);

    const std::string prompt = manager::Tr(manager::StringId::kPasswordLabel) + " ";
    ::tcsetattr(terminal, TCSAFLUSH, &gSilent);
    (void)!::write(promptTo, prompt.data(), prompt.size());
    ReadLine(terminal, password);
    ::tcsetattr(terminal, TCSAFLUSH, &gSaved);
    // The line end typed was not echoed.
    (void)!::write(promptTo, "\n", 1);

    for (std::size_t i = 0; i < kSignals.size(); ++i)
        ::sigaction(kSignals[i], &gPrevious[i], nullptr);
    gTerminal = -1;
    if (own)
        ::close(terminal);
}

}  // namespace

void ReadPassword(std::string& password) {
    if (::isatty(STDIN_FILENO)) {
        ReadFromTerminal(password);
    } else {
        ReadLine(STDIN_FILENO, password);
    }
}

}  // namespace kestrinctl
