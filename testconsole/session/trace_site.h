#pragma once
// Trace lines of the test console's dialogs name the source file and line
// where they were written.
#include <string_view>

#include "deviceapi/common/debug_log.h"

namespace testconsole {

// The file's own name without its folders, so that lines stay short.
constexpr const char* SourceFileName(const char* path) {
    const std::string_view view(path);
    const auto slash = view.rfind('/');
    return slash == std::string_view::npos ? path : path + slash + 1;
}

}  // namespace testconsole

#define TRACE_HERE(level, format, ...)                           \
    deviceapi::TraceWrite((level), "file:%s\tline:%d\t" format,  \
                          testconsole::SourceFileName(__FILE__), \
                          __LINE__ __VA_OPT__(, ) __VA_ARGS__)
