/*
 * Runs promtool for the tests and captures what it prints. RunPromtool writes the input to a new
 * temporary file and runs the tool through the shell with that file as its standard input and its
 * error output joined to its standard output. It returns the text and the exit status as a
 * ToolRun, then deletes the file. PromtoolPath returns the NETKEY_PROMTOOL path, which is set when
 * building.
 */
#include "exporter/tests/promtool.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace exporter::test {

std::string PromtoolPath() {
    return NETKEY_PROMTOOL;
}

ToolRun RunPromtool(const std::vector<std::string>& args, const std::string& input) {
    char inputPath[] = "/tmp/exporter-promtool-XXXXXX";
    const int fd = ::mkstemp(inputPath);
    ::close(fd);
    std::ofstream(inputPath) << input;
    // The arguments are the tests' own paths and words, quoted for the shell.
    std::string command = "'" + PromtoolPath() + "'";
    for (const std::string& a : args)
        command += " '" + a + "'";
    command += std::string(" < ") + inputPath + " 2>&1";
    ToolRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    char buffer[4096];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        run.output.append(buffer, got);
    const int status = ::pclose(pipe);
    // A tool ended by a signal reports -1, the same value as ToolRun's default.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    ::unlink(inputPath);
    return run;
}

}  // namespace exporter::test
