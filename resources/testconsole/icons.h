#pragma once
// Icons 128 to 136 of the test console, drawn here so that they scale cleanly
// and owe nothing to another product.
#include <QIcon>
#include <QPixmap>

namespace testconsole {

namespace icon {
inline constexpr int kApplication = 128;
inline constexpr int kFirstPageIcon = 129;  // 129 to 136 fill the bar's image lists
inline constexpr int kLastPageIcon = 136;
}  // namespace icon

// The icon with this resource id, drawn at whatever size it is shown (16, 32
// and 48 pixels offered); null for others.
QIcon ResourceIcon(int id);

bool IsResourceIcon(int id);

// One size of it, drawn on a transparent background.
QPixmap ResourceIconPixmap(int id, int size);

}  // namespace testconsole
