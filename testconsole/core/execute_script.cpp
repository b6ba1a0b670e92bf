/*
 * Turns script text into execute steps, each a file name with optional hexadecimal parameters, and
 * runs the execute page's checks on each one. A line that fails is recorded as a problem, but it
 * is still kept as a step.
 */
#include "testconsole/core/execute_script.h"

#include "platform/trim.h"
#include "testconsole/core/execute_messages.h"

namespace testconsole {
namespace {

constexpr std::string_view kBlanks = " \t\r";

bool IsBlank(char c) {
    return kBlanks.find(c) != std::string_view::npos;
}

std::string_view Trim(std::string_view text) {
    return platform::Trim(text, kBlanks);
}

}  // namespace

ExecuteScript ParseExecuteScript(std::string_view text) {
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark)
        text.remove_prefix(kByteOrderMark.size());
    ExecuteScript script;
    std::size_t number = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = Trim(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // Counted before blank and # lines are skipped, so numbers match the script's own lines. A
        // final newline adds no empty line.
        ++number;
        if (line.empty() || line.front() == '#')
            continue;
        // The file name ends at the first blank: "0001 0102" gives "0001" and "0102", while "NOEX"
        // gives empty parameters.
        std::size_t blank = 0;
        while (blank < line.size() && !IsBlank(line[blank]))
            ++blank;
        ScriptStep step{number, std::string(line.substr(0, blank)),
                        std::string(Trim(line.substr(blank)))};
        ExecuteRequestError error = CheckExecuteRequest(step.fileName, step.parameters);
        if (error == ExecuteRequestError::kNone)
            error = CheckParameterDigits(step.parameters);
        if (error != ExecuteRequestError::kNone)
            script.problems.push_back({number, ExecuteRequestMessage(error)});
        script.steps.push_back(std::move(step));
    }
    return script;
}

}  // namespace testconsole
