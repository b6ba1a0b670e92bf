#include "resources/testconsole/string_table.h"

#include <map>

namespace testconsole {

QString LoadString(int id) {
    static const std::map<int, QString> kTable = {
        {ids::kAboutMenu, "关于 TamrexIV网络版测试工具(&A)..."},
        {ids::kNoDevice, "无法找到TamrexIV硬件设备"},
        {ids::kCannotConnect, "无法连接设备，返回错误值为0x%08X"},
        {ids::kTitle, "TamrexIV网络版测试工具"},
        {ids::kNoNetworkDevice, "没有找到网络版硬件设备"},
        {ids::kBadFileName, "输入的文件格式不正确"},
        {ids::kParametersTooLong, "输入参数太长"},
        {ids::kNotExecutable, "该文件不是可执行文件"},
        {ids::kCommunicationError, "出现通讯错误，可能该程序文件编写有错误，或者输入参数错误"},
        {ids::kProgramOverrun, "卡片程序越界"},
        {ids::kFileMissing, "%s文件不存在"},
        {ids::kExecuteFailed,
         "无法正确执行文件,可能该文件编写错误，或输入参数错误！返回错误值为0x%08X。"},
        {ids::kResultTooLong, "返回结果太长,截取前512字符"},
        {ids::kNotFourBytes, "输入的字符串不是4个字符"},
    };
    auto it = kTable.find(id);
    return it == kTable.end() ? QString() : it->second;
}

}  // namespace testconsole
