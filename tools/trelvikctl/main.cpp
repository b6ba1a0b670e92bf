// trelvikctl: the test console's connection sequence and execute page on the
// command line. Reads "qv7cli.ini" as the console does.
#include <QCoreApplication>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "deviceapi/common/debug_log.h"
#include "deviceapi/orvik4.h"
#include "resources/testconsole/string_table.h"
#include "resources/testconsole/translations.h"
#include "testconsole/core/execute_messages.h"
#include "testconsole/core/execute_script.h"
#include "testconsole/core/hex_text.h"
#include "testconsole/session/device_connection.h"
#include "testconsole/session/file_run.h"

namespace {

// Exit statuses by cause; the tests rely on these numbers, e.g. 2 when no device is found and 64
// for a command line that matches no form.
constexpr int kExitOk = 0;
constexpr int kExitDeviceStatus = 1;
constexpr int kExitNoDevice = 2;
constexpr int kExitBadInput = 3;
constexpr int kExitUsage = 64;

// Writes the message and a newline to standard error and returns code unchanged, so callers can
// return Fail(...) directly.
int Fail(int code, const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
    return code;
}

// Enumerates without opening any device and prints one line per device: slot, version as eight hex
// digits, identifier and ATR as hex text.
int List() {
    testconsole::DeviceConnection connection;
    connection.Enumerate();
    const std::vector<testconsole::ListedDevice> devices = connection.Devices();
    if (devices.empty())
        return Fail(kExitNoDevice, testconsole::LoadText(testconsole::strings::kNoDevice));
    for (const testconsole::ListedDevice& device : devices) {
        std::printf("%u version=0x%08X id=%s atr=%s\n", device.slot, device.version,
                    device.identifier.c_str(),
                    testconsole::BytesToHexText(device.atr.data(), device.atr.size()).c_str());
    }
    return kExitOk;
}

// The console's connection sequence: the first device found, opened.
int OpenFirstDevice(testconsole::DeviceConnection* connection) {
    // Any result other than kDeviceOk ends the command with status 2 and the outcome's own failure
    // message.
    const testconsole::ConnectOutcome outcome = connection->Connect();
    if (outcome.result != deviceapi::kDeviceOk)
        return Fail(kExitNoDevice, outcome.FailureMessage());
    return kExitOk;
}

int Exec(const std::string& file, const std::string& parameters) {
    // Written before any check, so it reaches the trace even for input that is then refused.
    deviceapi::TraceWrite(deviceapi::kTraceDetail, "准备执行文件%s", file.c_str());
    // Checked before anything goes on the network, as the execute page does.
    auto error = testconsole::CheckExecuteRequest(file, parameters);
    // The digit check runs only if the request check passed, so at most one error is reported.
    if (error == testconsole::ExecuteRequestError::kNone)
        error = testconsole::CheckParameterDigits(parameters);
    if (error != testconsole::ExecuteRequestError::kNone)
        return Fail(kExitBadInput, testconsole::ExecuteRequestMessage(error));
    testconsole::DeviceConnection connection;
    if (const int code = OpenFirstDevice(&connection); code != kExitOk)
        return code;
    const testconsole::FileRun run = connection.Run(file, parameters);
    // Closed before anything is printed, on success and failure alike.
    connection.Close();
    // After a time-out or a lost connection, the console's line on it too.
    if (run.status != deviceapi::kDeviceOk)
        return Fail(kExitDeviceStatus,
                    run.hint.empty() ? run.message : run.message + "\n" + run.hint);
    // On success a non-empty message, such as the notice that a long result was cut, still goes to
    // standard error while the result goes to standard output.
    testconsole::TraceRunResult(file, run);
    if (!run.message.empty())
        std::fprintf(stderr, "%s\n", run.message.c_str());
    // length is the result's byte count and result its hex text; parameters "0102ABC" to ECHO give
    // length=4 and result=0102AB0C.
    std::printf("length=%u\nresult=%s\n", run.length, run.result.c_str());
    return kExitOk;
}

int Run(const std::string& scriptFile) {
    std::string text;
    // An empty name or "-" reads the whole script from standard input up to end of file.
    if (scriptFile.empty() || scriptFile == "-") {
        text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    } else {
        std::ifstream in(scriptFile, std::ios::binary);
        if (!in)
            return Fail(kExitBadInput, testconsole::LoadTextWithName(
                                           testconsole::strings::kCannotReadScript, scriptFile));
        std::ostringstream read;
        read << in.rdbuf();
        text = read.str();
    }
    // Every line is checked before the device is touched.
    const testconsole::ExecuteScript script = testconsole::ParseExecuteScript(text);
    // Every problem is printed with its line number before any connection is made, so a script
    // with a bad line sends nothing and exits with 3.
    for (const testconsole::ScriptProblem& problem : script.problems)
        std::fprintf(stderr, "%s\n",
                     testconsole::LineMessage(problem.line, problem.message).c_str());
    if (!script.problems.empty())
        return kExitBadInput;

    testconsole::DeviceConnection connection;
    if (const int code = OpenFirstDevice(&connection); code != kExitOk)
        return code;
    int exitCode = kExitOk;
    // A failing step does not stop the run: its message and hint go to standard error, its outcome
    // line to standard output, and the exit status becomes 1.
    for (const testconsole::ScriptStep& step : script.steps) {
        const testconsole::FileRun run = connection.RunScriptStep(step);
        for (const std::string& message : {run.message, run.hint}) {
            if (!message.empty())
                std::fprintf(stderr, "%s\n", testconsole::LineMessage(step.line, message).c_str());
        }
        std::printf("%s\n", testconsole::OutcomeLine(step.line, run).c_str());
        if (run.status != deviceapi::kDeviceOk)
            exitCode = kExitDeviceStatus;
    }
    connection.Close();
    return exitCode;
}

}  // namespace

int main(int argc, char** argv) {
    // Messages in the user's language, through Qt's translators.
    QCoreApplication application(argc, argv);
    testconsole::InstallTranslations();
    // Off unless asked for, as the test console starts.
    deviceapi::ResetTrace(0, 0);
    // Set to detail so that --trace alone yields detail lines such as the one Exec writes first.
    deviceapi::SetTraceLevel(deviceapi::kTraceDetail);
    std::vector<std::string> args;
    // --help and --trace are recognised at any position; --trace is dropped before the counts
    // below, so "--trace exec ECHO 01" counts as three arguments.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(testconsole::LoadText(testconsole::strings::kUsage).c_str(), stdout);
            return kExitOk;
        }
        if (arg == "--trace") {
            deviceapi::SetTraceEnabled(1);
        } else {
            args.push_back(arg);
        }
    }
    // Each command takes an exact argument count; anything else, extra arguments included, prints
    // usage to standard error and exits with 64.
    if (args.size() == 1 && args[0] == "list")
        return List();
    if ((args.size() == 2 || args.size() == 3) && args[0] == "exec") {
        return Exec(args[1], args.size() == 3 ? args[2] : std::string());
    }
    if ((args.size() == 1 || args.size() == 2) && args[0] == "run")
        return Run(args.size() == 2 ? args[1] : std::string());
    std::fputs(testconsole::LoadText(testconsole::strings::kUsage).c_str(), stderr);
    return kExitUsage;
}
