#pragma once
// The console's dialog templates (dialog units of the template's font) and
// the ids of their controls.
#include "platform/ui/dialog_template.h"

namespace manager {

namespace id {
inline constexpr int kCancel = 2;
inline constexpr int kRefresh = 1002;
inline constexpr int kAutoRefresh = 1004;
inline constexpr int kInterval = 1005;
inline constexpr int kTree = 1007;
inline constexpr int kConnect = 1009;
inline constexpr int kVendorId = 1010;
// Login dialog.
inline constexpr int kUserName = 1010;
inline constexpr int kPassword = 1011;
inline constexpr int kDisconnect = 1012;
inline constexpr int kRemember = 1013;
// Tree context menu commands.
inline constexpr int kMenuRefresh = 2345;
inline constexpr int kMenuForceDisconnect = 2346;
}  // namespace id

const platform::ui::DialogTemplate& AboutTemplate();  // 100
const platform::ui::DialogTemplate& MainTemplate();   // 102
const platform::ui::DialogTemplate& LoginTemplate();  // 133

}  // namespace manager
