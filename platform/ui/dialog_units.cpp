/*
 * Converts dialog units to pixels by scaling with two base units, either measured once from a font
 * or given directly.
 */
#include "platform/ui/dialog_units.h"

#include <QFontMetrics>

namespace platform::ui {

// Example: if the 52 letters measure 312 pixels, 312 / 26 = 12, then (12 + 1) / 2 = 6 for baseX.
DialogUnits::DialogUnits(const QFont& font) {
    QFontMetrics metrics(font);
    static const QString kLetters =
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // Rounded average, as the dialog manager computes it.
    baseX_ = (metrics.horizontalAdvance(kLetters) / 26 + 1) / 2;
    baseY_ = metrics.height();
}

// The value is multiplied before dividing, so truncation happens once: 83 units at baseX 6 give
// 498 / 4 = 124.
int DialogUnits::ToPixelsX(int units) const {
    return units * baseX_ / 4;
}
int DialogUnits::ToPixelsY(int units) const {
    return units * baseY_ / 8;
}

QRect DialogUnits::ToPixels(int x, int y, int width, int height) const {
    return QRect(ToPixelsX(x), ToPixelsY(y), ToPixelsX(width), ToPixelsY(height));
}

QSize DialogUnits::ToPixels(int width, int height) const {
    return QSize(ToPixelsX(width), ToPixelsY(height));
}

}  // namespace platform::ui
