#pragma once
// Drawing primitives the controls share: the 3-D frame of a rectangle.
#include <QColor>
#include <QPainter>
#include <QRect>

namespace controls {

// A one-pixel frame just inside `r`: `topLeft` along the top and left edges,
// `bottomRight` along the bottom and right edges (which own the corners).
inline void Draw3dRect(QPainter& p, const QRect& r, const QColor& topLeft,
                       const QColor& bottomRight) {
    if (r.width() <= 0 || r.height() <= 0) {
        return;
    }
    p.fillRect(QRect(r.left(), r.top(), r.width() - 1, 1), topLeft);
    p.fillRect(QRect(r.left(), r.top(), 1, r.height() - 1), topLeft);
    p.fillRect(QRect(r.right(), r.top(), 1, r.height()), bottomRight);
    p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), bottomRight);
}

}  // namespace controls
