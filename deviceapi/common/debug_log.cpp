/*
 * Builds one trace line in a 256-byte buffer (timestamp from the replaceable clock, optional
 * prefix, formatted message, line end) and appends it to the trace file in a single write. The
 * switch, threshold and clock are atomics, so setters and writers take no lock, and each setter
 * hands back the old value. A trace file that cannot be opened raises AssertionBox, and that line
 * is not written.
 */
#include "deviceapi/common/debug_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "deviceapi/common/debug_log_clock.h"
#include "deviceapi/common/debugger.h"
#include "platform/prompt.h"

namespace deviceapi {
namespace {

constexpr std::size_t kLineBuffer = 256;
constexpr char kTraceFile[] = "trace.log";
constexpr char kPrefix[] = "Kestrin: ";
constexpr char kLineEnd[] = "\r\n";

// The switch starts on and the threshold at 0, so only level 0 is written until SetTraceLevel
// raises it.
std::atomic<int> traceSwitch{1};
std::atomic<std::uint32_t> traceThreshold{0};
std::atomic<TraceClock> traceClock{nullptr};

// Appends up to the room left (one byte stays for the terminator), cutting
// back to a whole UTF-8 character; returns the new length.
std::size_t Append(char* line, std::size_t length, const char* text) {
    std::size_t n = 0;
    while (text[n] != '\0')
        ++n;
    const std::size_t room = kLineBuffer - 1 - length;
    if (n > room) {
        n = room;
        // Backs off over continuation bytes (10xxxxxx) so that text[n], the first byte left out,
        // starts a character: "é" (C3 A9) with room 1 ends at n 0.
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
            --n;
    }
    for (std::size_t i = 0; i < n; ++i)
        line[length + i] = text[i];
    line[length + n] = '\0';
    return length + n;
}

}  // namespace

TraceTime LocalTraceTime() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    // The system clock's epoch falls on a whole second, so the epoch milliseconds modulo 1000 are
    // the sub-second part.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch());
    return {local.tm_year + 1900,
            local.tm_mon + 1,
            local.tm_mday,
            local.tm_hour,
            local.tm_min,
            local.tm_sec,
            static_cast<int>(ms.count() % 1000)};
}

TraceClock SetTraceClock(TraceClock clock) {
    return traceClock.exchange(clock);
}

void TraceWrite(std::uint32_t level, const char* format, ...) {
    if (traceSwitch.load() == 0 || level > traceThreshold.load() || format == nullptr)
        return;

    char line[kLineBuffer];
    const TraceClock clock = traceClock.load();
    const TraceTime t = clock != nullptr ? clock() : LocalTraceTime();
    std::snprintf(line, sizeof line, "[%04hd/%02hd/%02hd %02hd:%02hd:%02hd.%03hd]",
                  static_cast<short>(t.year), static_cast<short>(t.month),
                  static_cast<short>(t.day), static_cast<short>(t.hour),
                  static_cast<short>(t.minute), static_cast<short>(t.second),
                  static_cast<short>(t.millisecond));

    bool breakMode = false, noPrefix = false, noLineEnd = false;
    // Flags may come in any order and repeat; the first other character ends them and starts the
    // real format.
    for (;; ++format) {
        if (*format == '!') {
            breakMode = true;
        } else if (*format == '`') {
            noPrefix = true;
        } else if (*format == '~') {
            noLineEnd = true;
        } else {
            break;
        }
    }
    if (breakMode) {
        line[0] = '\a';
        line[1] = '\0';
    }
    // A normal timestamp fills 25 characters, 34 with the 9-character prefix.
    std::size_t length = std::char_traits<char>::length(line);
    if (!noPrefix)
        length = Append(line, length, kPrefix);

    // A message too long for the line is cut so that the line end still fits.
    char message[kLineBuffer];
    va_list args;
    va_start(args, format);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    std::vsnprintf(message, sizeof message, format, args);
#pragma GCC diagnostic pop
    va_end(args);
    const std::size_t lineEnd = noLineEnd ? 0 : 2;
    // With timestamp and prefix, 256 - 1 - 2 - 34 leaves 219 bytes for the message.
    std::size_t room = kLineBuffer - 1 - lineEnd - length;
    if (std::char_traits<char>::length(message) > room) {
        while (room > 0 && (static_cast<unsigned char>(message[room]) & 0xC0) == 0x80)
            --room;
        message[room] = '\0';
    }
    length = Append(line, length, message);
    if (!noLineEnd)
        length = Append(line, length, kLineEnd);

    // Never through a symbolic link, and readable by its owner only: the
    // log holds the execute input as typed.
    const int file =
        ::open(kTraceFile, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (file < 0) {
        AssertionBox("DebugLog", __LINE__);
        return;
    }
    [[maybe_unused]] const ssize_t written = ::write(file, line, length);  // one append per line
    ::close(file);
    // Breaks only after the file is closed, so the line is already written when the debugger
    // stops.
    if (breakMode)
        BreakIntoDebugger();
}

int SetTraceEnabled(int enabled) {
    return traceSwitch.exchange(enabled);
}

std::uint32_t SetTraceLevel(std::uint32_t level) {
    return traceThreshold.exchange(level);
}

std::uint32_t ResetTrace(std::uint32_t /*reserved*/, int enabled) {
    // The threshold drops before the switch turns on, so a write that sees the new switch never
    // uses the old threshold.
    traceThreshold.store(0);
    traceSwitch.store(enabled);
    return traceThreshold.load();
}

int AssertionBox(const char* file, int line) {
    char text[300];
    std::snprintf(text, sizeof text,
                  "Assertion failed in file %s, line %d.  [Press RETRY to debug.]", file, line);
    const platform::PromptAnswer answer =
        platform::Prompt({text, "Assertion Failed", platform::PromptKind::kAbortRetryIgnore,
                          platform::PromptAnswer::kIgnore});
    // Ignore is the prompt's default answer; any answer other than Abort or Retry counts as
    // Ignore.
    switch (answer) {
        case platform::PromptAnswer::kAbort:
            std::fputs("Good Bye\n", stderr);
            // _Exit ends at once: no atexit handlers or static destructors run.
            std::_Exit(EXIT_FAILURE);
        case platform::PromptAnswer::kRetry:
            BreakIntoDebugger();
            return 0;
        default:
            return 1;
    }
}

}  // namespace deviceapi
