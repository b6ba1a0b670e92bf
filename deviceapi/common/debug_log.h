#pragma once
// Trace log shared by the device client API and the test console: one
// timestamped line per call appended to "trace.log" in the current
// directory, when tracing is on and the level is within the threshold.
#include <cstdint>

namespace deviceapi {

// Levels the callers use.
inline constexpr std::uint32_t kTraceError = 2;
inline constexpr std::uint32_t kTraceRejected = 3;
inline constexpr std::uint32_t kTraceDetail = 4;

// Writes when the switch is on and level <= threshold. Leading flag
// characters of the format: '!' break after writing (no timestamp, BEL
// first), '`' no "Kestrin: " prefix, '~' no line end. Text is UTF-8.
void TraceWrite(std::uint32_t level, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Each returns the previous value.
int SetTraceEnabled(int enabled);
std::uint32_t SetTraceLevel(std::uint32_t level);

// Threshold to 0, then the switch to `enabled`; returns the threshold (0).
std::uint32_t ResetTrace(std::uint32_t reserved, int enabled);

// Asks Abort / Retry / Ignore about a failed internal check in `file` at
// `line`. Abort ends the process; Retry breaks into an attached debugger and
// returns 0; Ignore returns 1.
int AssertionBox(const char* file, int line);

}  // namespace deviceapi
