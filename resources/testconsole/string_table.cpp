/*
 * Holds every text the console and trelvikctl show, in one map from resource id to its source text
 * that is built on first use. StringResource looks an id up and falls back to an empty text. The
 * three loaders start from what it returns: LoadText passes it through platform::Tr, and the other
 * two hand it to platform::FormatText with one argument, a name or a code. An id declared in the
 * header without an entry here loads as empty text instead of failing.
 */
#include "resources/testconsole/string_table.h"

#include <map>

#include "platform/text_format.h"

namespace testconsole {
namespace {

// A function-local static builds the map on the first lookup rather than at start-up, and C++
// makes that first build thread-safe. Every call returns the same map, which StringResource relies
// on when it compares find with end.
const std::map<int, platform::Text>& Table() {
    // The map orders entries by id, so their order here does not matter, and a repeated id would
    // keep only its first entry. A text's conversions must match its loader: %s texts (111, 233,
    // 242, 249, 250, 257, 302) go with LoadTextWithName and %08X texts (103, 112, 272) with
    // LoadTextWithCode. The %u texts (259 to 261) have two or three fields, which neither loader
    // fills. Ids 300 to 302 are grouped under trelvikctl and all others, 303 included, under
    // testconsole. The usage text states the limits that CheckExecuteRequest and
    // CheckParameterDigits enforce, so changing either means changing the other.
    static const std::map<int, platform::Text> table = {
        {strings::kAboutMenu, NETKEY_TEXT("testconsole", "关于 TamrexIV网络版测试工具(&A)...")},
        {strings::kNoDevice, NETKEY_TEXT("testconsole", "无法找到TamrexIV硬件设备")},
        {strings::kCannotConnect, NETKEY_TEXT("testconsole", "无法连接设备，返回错误值为0x%08X")},
        {strings::kTitle, NETKEY_TEXT("testconsole", "TamrexIV网络版测试工具")},
        {strings::kNoNetworkDevice, NETKEY_TEXT("testconsole", "没有找到网络版硬件设备")},
        {strings::kBadFileName, NETKEY_TEXT("testconsole", "输入的文件格式不正确")},
        {strings::kParametersTooLong, NETKEY_TEXT("testconsole", "输入参数太长")},
        {strings::kNotExecutable, NETKEY_TEXT("testconsole", "该文件不是可执行文件")},
        {strings::kCommunicationError,
         NETKEY_TEXT("testconsole", "出现通讯错误，可能该程序文件编写有错误，或者输入参数错误")},
        {strings::kProgramOverrun, NETKEY_TEXT("testconsole", "卡片程序越界")},
        {strings::kFileMissing, NETKEY_TEXT("testconsole", "%s文件不存在")},
        {strings::kExecuteFailed,
         NETKEY_TEXT("testconsole",
                     "无法正确执行文件,可能该文件编写错误，或输入参数错误！返回错误值为0x%08X。")},
        {strings::kResultTooLong, NETKEY_TEXT("testconsole", "返回结果太长,截取前512字符")},
        {strings::kNotFourBytes, NETKEY_TEXT("testconsole", "输入的字符串不是4个字符")},

        {strings::kErrorCaption, NETKEY_TEXT("testconsole", "错误")},
        {strings::kEnterNumber, NETKEY_TEXT("testconsole", "请键入一个数。")},
        {strings::kFolderCaption, NETKEY_TEXT("testconsole", "网络版测试工具")},
        {strings::kCaptionBarTitle, NETKEY_TEXT("testconsole", "TamrexIV 网络版测试工具")},
        // The configuration is qv7cli.ini in the current directory, which is
        // where the program reads it.
        {strings::kExplanation,
         NETKEY_TEXT(
             "testconsole",
             "\n\n    本工具是为了便于开发商完成网络版的程序测试功能，以及作相应的演示应用。\n"
             "    本工具仅为网络版测试的客户端，需要和服务器端配合使用。仅对网络版适用，"
             "而且仅有测试功能。对于单机版以及网络版的设置功能，另有通用的设置工具。\n"
             "    通过修改当前工作目录下的qv7cli.ini文件，可以指定任意IP地址作为服务器端。"
             "\n")},
        {strings::kConnecting,
         NETKEY_TEXT("testconsole", "\n\n\n\n\n\n\n              正在连接......")},
        {strings::kExecuteItem, NETKEY_TEXT("testconsole", "执行文件")},
        {strings::kReconnectItem, NETKEY_TEXT("testconsole", "重新连接")},
        {strings::kReconnected, NETKEY_TEXT("testconsole", "重新连接卡片成功")},
        {strings::kReconnectFailed, NETKEY_TEXT("testconsole", "重新连接卡片失败")},
        {strings::kVersion20, NETKEY_TEXT("testconsole", " 2.0 版设备")},
        {strings::kVersion21, NETKEY_TEXT("testconsole", " 2.1 版设备")},
        {strings::kVersion22, NETKEY_TEXT("testconsole", " 2.2 版设备")},
        {strings::kVersion23, NETKEY_TEXT("testconsole", " 2.3 版设备")},
        {strings::kVersion30, NETKEY_TEXT("testconsole", " 3.0 版设备")},
        {strings::kSiteInvitation,
         NETKEY_TEXT("testconsole", "想得到更好的服务？请访问我们的站点：")},
        {strings::kMailInvitation, NETKEY_TEXT("testconsole", "或者致信：")},
        {strings::kAboutTitle, NETKEY_TEXT("testconsole", "关于 TamrexIV网络版测试工具")},
        {strings::kAboutVersion, NETKEY_TEXT("testconsole", "TamrexIV网络版测试工具 3.0.0.1版")},
        {strings::kOk, NETKEY_TEXT("testconsole", "确定")},
        {strings::kFileNameLabel, NETKEY_TEXT("testconsole", "执行文件名称：")},
        {strings::kExecuteButton, NETKEY_TEXT("testconsole", "执行")},
        {strings::kConverterGroup, NETKEY_TEXT("testconsole", "浮点－字符串")},
        {strings::kFloatToString, NETKEY_TEXT("testconsole", "浮点->字符串")},
        {strings::kStringToFloat, NETKEY_TEXT("testconsole", "字符串->浮点")},
        {strings::kParametersLabel, NETKEY_TEXT("testconsole", "执行文件参数：")},
        {strings::kResultTitle, NETKEY_TEXT("testconsole", "执行结果")},
        {strings::kResultLengthLabel, NETKEY_TEXT("testconsole", "返回结果长度：")},
        {strings::kCloseButton, NETKEY_TEXT("testconsole", "关闭")},
        {strings::kResultLabel, NETKEY_TEXT("testconsole", "返回结果：")},
        {strings::kOverrunResultLabel, NETKEY_TEXT("testconsole", "程序越界返回结果：")},
        {strings::kTimedOutHint,
         NETKEY_TEXT("testconsole", "设备的应答超时，连接已断开。请点击“重新连接”重新打开设备。")},
        {strings::kConnectionLostHint,
         NETKEY_TEXT("testconsole", "与设备的连接已断开。请点击“重新连接”重新打开设备。")},
        {strings::kTitleDevice, NETKEY_TEXT("testconsole", " — %s")},
        {strings::kDevicesLabel, NETKEY_TEXT("testconsole", "找到的设备：")},
        {strings::kSlotColumn, NETKEY_TEXT("testconsole", "序号")},
        {strings::kVersionColumn, NETKEY_TEXT("testconsole", "版本")},
        {strings::kIdentifierColumn, NETKEY_TEXT("testconsole", "标识")},
        {strings::kServerColumn, NETKEY_TEXT("testconsole", "服务器")},
        {strings::kOpenChosenDevice, NETKEY_TEXT("testconsole", "打开所选设备")},
        {strings::kRecentButton, NETKEY_TEXT("testconsole", "最近执行")},
        {strings::kRunScriptButton, NETKEY_TEXT("testconsole", "运行脚本...")},
        {strings::kScriptTitle, NETKEY_TEXT("testconsole", "运行脚本 - %s")},
        {strings::kOutcomeColumn, NETKEY_TEXT("testconsole", "结果")},
        {strings::kMessageColumn, NETKEY_TEXT("testconsole", "说明")},
        {strings::kSaveAsButton, NETKEY_TEXT("testconsole", "另存为...")},
        {strings::kScriptFiles, NETKEY_TEXT("testconsole", "脚本 (*.txt *.script)")},
        {strings::kTextFiles, NETKEY_TEXT("testconsole", "文本文件 (*.txt)")},
        {strings::kAllFiles, NETKEY_TEXT("testconsole", "所有文件 (*)")},
        {strings::kCannotReadFile, NETKEY_TEXT("testconsole", "无法读取文件%s")},
        {strings::kCannotSaveFile, NETKEY_TEXT("testconsole", "无法保存文件%s")},
        {strings::kBytesViewLabel,
         NETKEY_TEXT("testconsole", "逐字节查看（偏移、十六进制、字符）：")},
        {strings::kCopyButton, NETKEY_TEXT("testconsole", "复制")},
        {strings::kScriptNotRun,
         NETKEY_TEXT("testconsole", "脚本中有错误的行，没有执行任何一行。")},
        {strings::kNoHistory, NETKEY_TEXT("testconsole", "（还没有执行记录）")},
        {strings::kParametersWithNul,
         NETKEY_TEXT("testconsole", "输入参数中不能含有零字符（NUL）")},
        // While a device call runs, and after one ended the session.
        {strings::kStatusConnecting, NETKEY_TEXT("testconsole", "正在连接设备……")},
        {strings::kStatusExecuting, NETKEY_TEXT("testconsole", "正在执行文件 %s……")},
        {strings::kMustReconnect,
         NETKEY_TEXT("testconsole", "与设备的连接已断开，需要重新连接设备。")},
        {strings::kScriptProgress, NETKEY_TEXT("testconsole", "第 %u 行，共 %u 行")},
        {strings::kScriptSummary,
         NETKEY_TEXT("testconsole", "已执行 %u 行，共 %u 行；失败 %u 行。")},
        {strings::kScriptStoppedSummary,
         NETKEY_TEXT("testconsole", "已停止：已执行 %u 行，共 %u 行；失败 %u 行。")},
        {strings::kStopButton, NETKEY_TEXT("testconsole", "停止")},
        {strings::kStopNowButton, NETKEY_TEXT("testconsole", "立即停止")},
        {strings::kLineColumn, NETKEY_TEXT("testconsole", "行")},
        {strings::kFileColumn, NETKEY_TEXT("testconsole", "文件")},
        {strings::kInputColumn, NETKEY_TEXT("testconsole", "输入")},
        {strings::kStatusColumn, NETKEY_TEXT("testconsole", "状态")},
        {strings::kLengthColumn, NETKEY_TEXT("testconsole", "长度")},
        {strings::kStatusOk, NETKEY_TEXT("testconsole", "成功")},
        {strings::kStatusRunning, NETKEY_TEXT("testconsole", "正在执行……")},
        {strings::kStatusStopped, NETKEY_TEXT("testconsole", "已停止")},
        // After a device error's message: the status word it came with.
        {strings::kStatusWord, NETKEY_TEXT("testconsole", "（状态 0x%08X）")},

        // The execute page's box takes nothing else from the keyboard.
        {strings::kParametersNotHex,
         NETKEY_TEXT("trelvikctl",
                     "输入参数只能是十六进制数字（0-9、A-F、a-f），$…$ 与 @…@ 之间除外")},
        {strings::kUsage,
         NETKEY_TEXT(
             "trelvikctl",
             "usage: trelvikctl [--trace] list\n"
             "       trelvikctl [--trace] exec FILE [HEX]\n"
             "       trelvikctl [--trace] run [SCRIPT]\n"
             "\n"
             "Works with the key devices of the device servers named in \"qv7cli.ini\" in the\n"
             "current directory, else in $XDG_CONFIG_HOME/trelvik/ (~/.config/trelvik/), else\n"
             "in /etc/trelvik/ (section NET_CONFIG: HOSTADDR, UDPPORT, TCPPORT, DEVELOPERID;\n"
             "without HOSTADDR the servers are found by a broadcast on the local network).\n"
             "\n"
             "  list            one line per device:\n"
             "                  <slot> version=0x<8 hex> id=<identifier> atr=<64 bytes in hex>\n"
             "  exec FILE [HEX] opens the first device, runs the 4-character program file FILE\n"
             "                  with HEX as input (hexadecimal digits as on the execute page:\n"
             "                  (length + 1) / 2 bytes; $text$ is taken literally, @text@ is\n"
             "                  skipped), prints length=<n> and result=<hex>, closes the device\n"
             "  run [SCRIPT]    the execute page's work in one session: reads SCRIPT (standard\n"
             "                  input when absent or -), one execute per line as FILE [HEX];\n"
             "                  blank lines and lines starting with # are skipped. Checks every\n"
             "                  line first, then opens the first device once and runs each line\n"
             "                  on it, printing per line\n"
             "                    <line> ok length=<n> result=<hex>\n"
             "                    <line> error status=0x<8 hex>   (the message on standard error)\n"
             "                  and goes on after a device status; closes the device at the end\n"
             "  --trace         appends the trace of every step to trace.log (level 4)\n"
             "  --help          this text\n"
             "\n"
             "Example script (run it with: trelvikctl run steps.txt):\n"
             "  # echo two bytes, then some text, then a file that is not executable\n"
             "  0001 0102\n"
             "  0001 $hi$\n"
             "  NOEX\n"
             "\n"
             "Messages go to standard error. Exit status: 0 success (run: every line);\n"
             "1 the device returned a status (run: for any line; its message is printed);\n"
             "2 no device found or it could not be opened; 3 bad input, nothing sent: a file\n"
             "name that is not 4 characters, HEX longer than 1024 characters or with a\n"
             "character that is not a hexadecimal digit outside $...$ and @...@, or a script\n"
             "that cannot be read; 64 wrong usage.\n")},
        {strings::kCannotReadScript, NETKEY_TEXT("trelvikctl", "cannot read the script %s")},
        {strings::kConsoleHelp,
         NETKEY_TEXT(
             "testconsole",
             "Usage: trelvik [--help]\n"
             "\n"
             "Trelvik, the test console for program files on network key devices: it finds\n"
             "the device servers, opens the first device and runs its 4-character program\n"
             "files with hexadecimal input, repeats recent runs, runs scripts of executes,\n"
             "converts floats and opens another device on its reconnect page. Besides Qt's\n"
             "own options it takes no arguments.\n"
             "\n"
             "It reads qv7cli.ini from the first of these folders that holds one: the\n"
             "current directory, $XDG_CONFIG_HOME/trelvik/ (~/.config/trelvik/),\n"
             "/etc/trelvik/. trelvikctl does the same from the command line.\n"
             "\n"
             "  --help   this text\n")},
    };
    // Returned by reference, so every lookup reads the one shared map.
    return table;
}

}  // namespace

// Uses find rather than at or operator[], so an unknown id neither throws nor adds an entry. For
// example, 199 lies between the 101 to 114 and 200 ranges and gets the empty testconsole text, not
// a neighbour's.
platform::Text StringResource(int id) {
    const auto it = Table().find(id);
    return it == Table().end() ? NETKEY_TEXT("testconsole", "") : it->second;
}

// No formatting is done here, so a conversion in the text comes back as written: LoadText(111)
// keeps its %s.
std::string LoadText(int id) {
    return platform::Tr(StringResource(id));
}

// Fills the single %s of texts such as 111 or 249. The name is passed as a C string, so it ends at
// its first NUL byte.
std::string LoadTextWithName(int id, const std::string& name) {
    return platform::FormatText(StringResource(id), name.c_str());
}

// Fills the %08X of texts such as 103, 112 and 272: status 0x6A82 prints as 00006A82, padded with
// zeros to eight digits.
std::string LoadTextWithCode(int id, std::uint32_t code) {
    // The cast gives %X the unsigned int it takes, because std::uint32_t need not be that type on
    // every platform.
    return platform::FormatText(StringResource(id), static_cast<unsigned>(code));
}

}  // namespace testconsole
