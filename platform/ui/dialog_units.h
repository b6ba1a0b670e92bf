#pragma once
#include <QFont>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace platform::ui {

// Dialog units of a font: the horizontal base unit is the average width of
// the 52 Latin letters, the vertical one the font height. One horizontal
// dialog unit is baseX / 4 pixels, one vertical unit baseY / 8 pixels.
class DialogUnits {
public:
    explicit DialogUnits(const QFont& font);
    DialogUnits(int baseX, int baseY) : baseX_(baseX), baseY_(baseY) {}

    int BaseX() const { return baseX_; }
    int BaseY() const { return baseY_; }
    int ToPixelsX(int units) const;
    int ToPixelsY(int units) const;
    QRect ToPixels(int x, int y, int width, int height) const;
    QSize ToPixels(int width, int height) const;

private:
    int baseX_;
    int baseY_;
};

}  // namespace platform::ui
