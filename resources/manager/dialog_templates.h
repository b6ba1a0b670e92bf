#pragma once
// The console's dialog templates (dialog units of the template's font) and
// the ids of their controls.
#include "platform/ui/dialog_template.h"

namespace manager {

// Ids of the templates' controls.
enum ControlId : int {
    kOkButton = 1,
    kCancelButton = 2,
    kRefreshButton = 1002,
    kAutoRefreshBox = 1004,
    kIntervalEdit = 1005,
    kTree = 1007,
    kConnectButton = 1009,
    kVendorIdEdit = 1010,
    // The find box (shown by Ctrl+F), the walk's progress and the lines that
    // say why a walk failed (in the find box's room, while it is closed), in
    // free room of the left pane.
    kFindLabel = 1020,
    kFindEdit = 1021,
    kFindStatus = 1022,
    kWalkProgress = 1023,
    kWalkStatus = 1024,
    // Login dialog.
    kUserNameEdit = 1010,
    kPasswordEdit = 1011,
    kDisconnectButton = 1012,
    kRememberBox = 1013,
};

// The pictures, by resource id: the application icon (128), the bitmap at
// the bottom of the main dialog (129) and the tree's two images (131, 132).
inline constexpr char kIcon128[] = ":/manager/icon128.png";
inline constexpr char kBitmap129[] = ":/manager/bitmap129.png";
inline constexpr char kIcon131[] = ":/manager/icon131.png";
inline constexpr char kIcon132[] = ":/manager/icon132.png";

// Commands of the tree's context menu.
enum MenuCommand : int {
    kRefreshCommand = 2345,
    kForceDisconnectCommand = 2346,
    kExportCommand = 2347,
};

// Built when asked for, so that their texts come in the user's language.
platform::ui::DialogTemplate AboutTemplate();  // 100
platform::ui::DialogTemplate MainTemplate();   // 102
platform::ui::DialogTemplate LoginTemplate();  // 133

}  // namespace manager
