#pragma once
#include <QFont>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace platform::ui {

// Dialog units of a font: the horizontal base unit is the average width of
// the 52 Latin letters, the vertical one the font height. One horizontal
// dialog unit is base_x / 4 pixels, one vertical unit base_y / 8 pixels.
class DialogUnits {
public:
    explicit DialogUnits(const QFont& font);
    DialogUnits(int base_x, int base_y) : base_x_(base_x), base_y_(base_y) {}

    int BaseX() const { return base_x_; }
    int BaseY() const { return base_y_; }
    int ToPixelsX(int units) const;
    int ToPixelsY(int units) const;
    QRect ToPixels(int x, int y, int width, int height) const;
    QSize ToPixels(int width, int height) const;

private:
    int base_x_;
    int base_y_;
};

}  // namespace platform::ui
