#include "platform/ui/dialog_units.h"

#include <QFontMetrics>

namespace platform::ui {

DialogUnits::DialogUnits(const QFont& font) {
    QFontMetrics metrics(font);
    static const QString kLetters =
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // Rounded average, as the dialog manager computes it.
    base_x_ = (metrics.horizontalAdvance(kLetters) / 26 + 1) / 2;
    base_y_ = metrics.height();
}

int DialogUnits::ToPixelsX(int units) const {
    return units * base_x_ / 4;
}
int DialogUnits::ToPixelsY(int units) const {
    return units * base_y_ / 8;
}

QRect DialogUnits::ToPixels(int x, int y, int width, int height) const {
    return QRect(ToPixelsX(x), ToPixelsY(y), ToPixelsX(width), ToPixelsY(height));
}

QSize DialogUnits::ToPixels(int width, int height) const {
    return QSize(ToPixelsX(width), ToPixelsY(height));
}

}  // namespace platform::ui
