#pragma once
// promtool, from Debian's prometheus package, as an independent reader of
// what the exporter serves and of the shipped rules.
#include <string>
#include <vector>

namespace exporter::test {

// Where it is; empty when it is neither installed nor fetched by ./dev.sh deps.
std::string PromtoolPath();
inline constexpr char kNoPromtool[] =
    "promtool is not installed (Debian package prometheus; ./dev.sh deps fetches it "
    "into .cache/tools)";

struct ToolRun {
    int status = -1;
    std::string output;  // standard output and error
};
// Runs promtool with `args` and `input` on its standard input.
ToolRun RunPromtool(const std::vector<std::string>& args, const std::string& input = "");

}  // namespace exporter::test
