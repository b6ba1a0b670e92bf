#pragma once
// Dialog layouts kept as data: each row is one control, in dialog units,
// as the resource templates of the programs list them.
#include <QString>
#include <cstdint>
#include <vector>

namespace platform::ui {

enum class ControlKind {
    kStatic,        // text label
    kStaticIcon,    // picture from an icon resource (caption: resource name)
    kStaticBitmap,  // picture from a bitmap resource (caption: resource name)
    kStaticFrame,   // etched or sunken frame without text
    kGroupBox,
    kPushButton,
    kDefPushButton,  // the default button of the dialog
    kCheckBox,       // auto check box
    kEdit,
    kMultiLineEdit,
    kTreeView,
    kCustom,  // a placeholder that the dialog replaces with its own widget
};

// Style bits the builder understands; the rest of a row's style is kept for
// the dialog's own use.
namespace style {
inline constexpr std::uint32_t kDisabled = 0x08000000;
inline constexpr std::uint32_t kHidden = 0x00010000;  // created without WS_VISIBLE
inline constexpr std::uint32_t kReadOnly = 0x0800;    // edit
inline constexpr std::uint32_t kNumber = 0x2000;      // edit: digits only
inline constexpr std::uint32_t kCenter = 0x0001;      // static / edit text alignment
inline constexpr std::uint32_t kRight = 0x0002;
inline constexpr std::uint32_t kBorder = 0x00800000;
inline constexpr std::uint32_t kNoTabStop = 0x40000000;  // builder-only: keep out of tab order
}  // namespace style

struct ControlRow {
    int id;  // -1 for controls without an id
    ControlKind kind;
    QString caption;
    int x, y, width, height;
    std::uint32_t style = 0;
};

struct DialogTemplate {
    int id;
    QString title;
    QString fontFace;
    int fontPoints;
    int width, height;  // client area, dialog units
    std::vector<ControlRow> controls;
};

}  // namespace platform::ui
