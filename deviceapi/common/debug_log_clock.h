#pragma once
// The trace log's clock, replaceable so that tests can fix the timestamp.
namespace deviceapi {

struct TraceTime {
    int year, month, day, hour, minute, second, millisecond;
};

using TraceClock = TraceTime (*)();

// Local wall-clock time with milliseconds.
TraceTime LocalTraceTime();

// Returns the previous clock; null restores the local clock.
TraceClock SetTraceClock(TraceClock clock);

}  // namespace deviceapi
