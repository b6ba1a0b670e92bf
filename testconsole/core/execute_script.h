#pragma once
// A script of executes, run on one open device by `trelvikctl run` (and by
// the console's script action): one execute per line as "FILE [HEX]", with
// the execute page's file name and hexadecimal text. Blank lines and lines
// whose first character that is not a blank is '#' are skipped. Every line
// is checked before anything runs. Texts are UTF-8.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace testconsole {

struct ScriptStep {
    std::size_t line;        // from 1, in the script's text
    std::string fileName;    // as written
    std::string parameters;  // hexadecimal text as written; may be empty
};

struct ScriptProblem {
    std::size_t line;
    std::string message;  // the execute page's message for the line
};

struct ExecuteScript {
    std::vector<ScriptStep> steps;
    std::vector<ScriptProblem> problems;  // when any, nothing of the script may run
};

// Splits the text into steps and checks each as the execute page does
// (file name, length of the text) and for characters that are not
// hexadecimal digits outside "$...$" and "@...@".
ExecuteScript ParseExecuteScript(std::string_view text);

}  // namespace testconsole
