#include "resources/testconsole/dialog_templates.h"

#include "resources/testconsole/link_targets.h"

namespace testconsole {

using platform::ui::ControlKind;
using platform::ui::DialogTemplate;
namespace style = platform::ui::style;

const DialogTemplate& AboutTemplate() {
    static const DialogTemplate tmpl{
        100,
        "关于 TamrexIV网络版测试工具",
        "宋体",
        9,
        306,
        56,
        {
            {-1, ControlKind::StaticIcon, "", 11, 14, 20, 20},
            {-1, ControlKind::Static, "TamrexIV网络版测试工具 3.0.0.1版", 44, 12, 190, 9},
            {id::kSiteLink, ControlKind::Static,
             QStringLiteral("%1  %2").arg(links::kMakerName, links::kSiteText), 44, 30, 190, 9},
            {id::kOk, ControlKind::DefPushButton, "确定", 249, 7, 50, 14},
        }};
    return tmpl;
}

const DialogTemplate& MainDialogTemplate() {
    static const DialogTemplate tmpl{
        102,
        "",
        "宋体",
        9,
        298,
        255,
        {
            {id::kOutBarPlace, ControlKind::Static, "", 7, 7, 68, 241},
            {id::kCaptionPlace, ControlKind::Static, "", 76, 7, 215, 18},
            {id::kExplanation, ControlKind::Static, "", 75, 30, 216, 218},
            {id::kSiteLabel, ControlKind::Static, "想得到更好的服务？请访问我们的站点：", 99, 193,
             165, 9},
            {id::kSiteLink, ControlKind::Static, links::kSiteText, 101, 206, 163, 9},
            {id::kMailLabel, ControlKind::Static, "或者致信：", 101, 217, 47, 9},
            {id::kMailLink, ControlKind::Static, links::kMailText, 149, 217, 110, 9},
        }};
    return tmpl;
}

const DialogTemplate& ExecutePageTemplate() {
    static const DialogTemplate tmpl{
        110,
        "",
        "MS Sans Serif",
        8,
        222,
        339,
        {
            {-1, ControlKind::Static, "执行文件名称：", 19, 47, 72, 8},
            {id::kFileName, ControlKind::Edit, "", 18, 59, 127, 14},
            {id::kExecute, ControlKind::DefPushButton, "执行", 155, 61, 50, 14},
            {-1, ControlKind::GroupBox, "浮点－字符串", 18, 92, 184, 57},
            {id::kFloatValue, ControlKind::Edit, "", 27, 105, 93, 14},
            {id::kFloatToString, ControlKind::PushButton, "浮点->字符串", 135, 104, 54, 14},
            {id::kFloatString, ControlKind::Edit, "", 27, 127, 93, 14},
            {id::kStringToFloat, ControlKind::PushButton, "字符串->浮点", 135, 127, 54, 14},
            {-1, ControlKind::Static, "执行文件参数：", 19, 154, 72, 8},
            {id::kParameters, ControlKind::MultiLineEdit, "", 18, 167, 180, 31},
        }};
    return tmpl;
}

const DialogTemplate& ReconnectPageTemplate() {
    static const DialogTemplate tmpl{
        114,
        "",
        "MS Sans Serif",
        8,
        222,
        339,
        {
            {id::kReconnectStatus, ControlKind::Static, "重新连接卡片失败", 56, 60, 85, 16},
            {id::kSiteLabel, ControlKind::Static, "想得到更好的服务？请访问我们的站点：", 29, 149,
             165, 10},
            {id::kSiteLink, ControlKind::Static, links::kSiteText, 31, 163, 163, 10},
            {id::kMailLabel, ControlKind::Static, "或者致信：", 31, 175, 47, 10},
            {id::kMailLink, ControlKind::Static, links::kMailText, 79, 174, 110, 10},
        }};
    return tmpl;
}

const DialogTemplate& ExecuteResultTemplate() {
    static const DialogTemplate tmpl{
        144,
        "执行结果",
        "MS Sans Serif",
        8,
        222,
        142,
        {
            {-1, ControlKind::Static, "返回结果长度：", 17, 14, 100, 8},
            {id::kResultLength, ControlKind::Edit, "", 17, 25, 154, 14, style::kReadOnly},
            {id::kClose, ControlKind::DefPushButton, "关闭", 177, 25, 32, 14},
            {-1, ControlKind::Static, "返回结果：", 17, 44, 100, 8},
            {id::kResult, ControlKind::MultiLineEdit, "", 17, 55, 154, 35, style::kReadOnly},
            {-1, ControlKind::Static, "程序越界返回结果：", 17, 96, 100, 8},
            {id::kOverrunResult, ControlKind::MultiLineEdit, "", 17, 107, 154, 14,
             style::kReadOnly},
        }};
    return tmpl;
}

}  // namespace testconsole
