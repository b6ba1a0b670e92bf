/*
 * Draws the test console's icons at run time rather than loading images, as a rounded tile in a
 * colour picked by id with a white symbol picked by id. Both are drawn on a 32-unit grid and
 * scaled to the size asked for. IsResourceIcon decides which ids qualify, and ResourceIconPixmap
 * and ResourceIcon give an empty result for any other id. ResourceIcon wraps an id in
 * DrawnIconEngine, which calls ResourceIconPixmap once per side and mode and keeps what it draws.
 */
#include "resources/testconsole/icons.h"

#include <QApplication>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOption>
#include <algorithm>
#include <utility>

namespace testconsole {
namespace {

// Every icon is drawn on a 32 by 32 grid and scaled: a rounded tile in the
// icon's own colour with a white symbol on it.
constexpr qreal kGrid = 32.0;

// Ids 128 to 135 get their own colour, and any other id that passes IsResourceIcon falls to the
// olive default.
QColor TileColour(int id) {
    switch (id) {
        case 128:
            return QColor(0x1f, 0x5f, 0xa8);  // application: deep blue
        case 129:
            return QColor(0x2e, 0x8b, 0x3e);  // execute: green
        case 130:
            return QColor(0xd2, 0x7b, 0x16);  // reconnect: orange
        case 131:
            return QColor(0x6a, 0x4c, 0x9c);  // convert: violet
        case 132:
            return QColor(0x23, 0x8a, 0x9a);  // network: teal
        case 133:
            return QColor(0x5b, 0x65, 0x70);  // settings: slate
        case 134:
            return QColor(0xb0, 0x3a, 0x2e);  // stop: red
        case 135:
            return QColor(0x3d, 0x6c, 0xc4);  // information: blue
        default:
            return QColor(0x7a, 0x6a, 0x2a);  // log: olive
    }
}

// The caller leaves no brush, so the body and the ring are white outlines, and only the chip is
// filled, in yellow, still edged by the white pen.
void DrawKey(QPainter& p) {
    // A card key: the body, its contact chip and the ring.
    p.drawRoundedRect(QRectF(6, 9, 20, 14), 2.5, 2.5);
    p.setBrush(QColor(0xf2, 0xc1, 0x4e));
    p.drawRect(QRectF(9, 13, 7, 6));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(22, 16), 2, 2);
}

void DrawPlay(QPainter& p) {
    QPainterPath triangle;
    triangle.moveTo(11, 8);
    triangle.lineTo(24, 16);
    triangle.lineTo(11, 24);
    triangle.closeSubpath();
    p.setBrush(Qt::white);
    p.drawPath(triangle);
}

// Angles are in sixteenths of a degree, so each arc covers 150 degrees, from 30 and from 210,
// leaving gaps where the filled arrow heads sit.
void DrawReconnect(QPainter& p) {
    // Two half circles with arrow heads, chasing each other.
    const QRectF ring(8, 8, 16, 16);
    p.drawArc(ring, 30 * 16, 150 * 16);
    p.drawArc(ring, 210 * 16, 150 * 16);
    p.setBrush(Qt::white);
    p.drawPolygon(QPolygonF({QPointF(23.5, 6.5), QPointF(25.5, 13.5), QPointF(18.5, 12)}));
    p.drawPolygon(QPolygonF({QPointF(8.5, 25.5), QPointF(6.5, 18.5), QPointF(13.5, 20)}));
}

// Each stroke has a single barb, the upper one at its right end and the lower one at its left end.
void DrawConvert(QPainter& p) {
    p.drawLine(QPointF(8, 12), QPointF(24, 12));
    p.drawLine(QPointF(20, 8), QPointF(24, 12));
    p.drawLine(QPointF(8, 20), QPointF(24, 20));
    p.drawLine(QPointF(8, 20), QPointF(12, 24));
}

void DrawNetwork(QPainter& p) {
    p.drawLine(QPointF(16, 10), QPointF(16, 16));
    p.drawLine(QPointF(9, 16), QPointF(23, 16));
    p.drawLine(QPointF(9, 16), QPointF(9, 20));
    p.drawLine(QPointF(23, 16), QPointF(23, 20));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(13, 6, 6, 4));
    p.drawRect(QRectF(6, 20, 6, 5));
    p.drawRect(QRectF(20, 20, 6, 5));
}

void DrawSettings(QPainter& p) {
    for (qreal y : {10.0, 16.0, 22.0})
        p.drawLine(QPointF(7, y), QPointF(25, y));
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(12, 10), 2.2, 2.2);
    p.drawEllipse(QPointF(20, 16), 2.2, 2.2);
    p.drawEllipse(QPointF(14, 22), 2.2, 2.2);
}

void DrawStop(QPainter& p) {
    p.setBrush(Qt::white);
    p.drawRect(QRectF(10, 10, 12, 12));
}

void DrawInformation(QPainter& p) {
    p.drawLine(QPointF(16, 14), QPointF(16, 24));
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(16, 9), 1.5, 1.5);
}

void DrawLog(QPainter& p) {
    p.drawRect(QRectF(9, 6, 14, 20));
    for (qreal y : {11.0, 15.0, 19.0})
        p.drawLine(QPointF(12, y), QPointF(20, y));
}

void DrawSymbol(QPainter& p, int id) {
    switch (id) {
        case 128:
            DrawKey(p);
            break;
        case 129:
            DrawPlay(p);
            break;
        case 130:
            DrawReconnect(p);
            break;
        case 131:
            DrawConvert(p);
            break;
        case 132:
            DrawNetwork(p);
            break;
        case 133:
            DrawSettings(p);
            break;
        case 134:
            DrawStop(p);
            break;
        case 135:
            DrawInformation(p);
            break;
        default:
            DrawLog(p);
            break;
    }
}

}  // namespace

bool IsResourceIcon(int id) {
    return id == icon::kApplication || (id >= icon::kFirstPageIcon && id <= icon::kLastPageIcon);
}

// The painter is scaled by size / 32, so at size 16 the tile from 1.5 to 30.5 lands at 0.75 to
// 15.25 and the 2.2 symbol pen is 1.1 pixels wide.
QPixmap ResourceIconPixmap(int id, int size) {
    if (!IsResourceIcon(id))
        return QPixmap();
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / kGrid, size / kGrid);
    const QColor tile = TileColour(id);
    p.setPen(QPen(tile.darker(140), 1.0));
    p.setBrush(tile);
    p.drawRoundedRect(QRectF(1.5, 1.5, 29, 29), 6, 6);
    p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // With the brush cleared, symbols draw outlines only unless they set a brush themselves.
    p.setBrush(Qt::NoBrush);
    DrawSymbol(p, id);
    return pixmap;
}

namespace {

// Draws the icon at the size it is asked for, when it is first asked for:
// nothing is drawn at start-up that the window does not show.
class DrawnIconEngine : public QIconEngine {
public:
    explicit DrawnIconEngine(int id) : id_(id) {}

    // The picture is drawn at the device's pixel ratio, or at 1 without a device, so a 16-unit
    // rect on a ratio-2 screen gets a 32-pixel picture.
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        const qreal ratio =
            painter->device() != nullptr ? painter->device()->devicePixelRatioF() : 1;
        painter->drawPixmap(rect, scaledPixmap(rect.size(), mode, state, ratio));
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return scaledPixmap(size, mode, state, 1);
    }
    // The cache key is the side in device pixels plus the mode, and the state plays no part. For
    // example, 32 at scale 1 and 16 at scale 2 both give side 32 and share one drawing, while the
    // ratio set on the returned pixmap makes the second one report 16 logical units.
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State, qreal scale) override {
        const int side = qRound(std::min(size.width(), size.height()) * scale);
        const auto key = std::pair(side, mode);
        if (!drawn_.contains(key)) {
            QPixmap picture = ResourceIconPixmap(id_, side);
            // Only the disabled mode is altered, through the application style's generated pixmap;
            // the other modes reuse the plain drawing.
            if (mode == QIcon::Disabled) {
                QStyleOption option;
                picture = QApplication::style()->generatedIconPixmap(mode, picture, &option);
            }
            drawn_.insert(key, picture);
        }
        QPixmap picture = drawn_.value(key);
        picture.setDevicePixelRatio(scale);
        return picture;
    }
    // Any size is answered with a square on its shorter side.
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        const int side = std::min(size.width(), size.height());
        return QSize(side, side);
    }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        return {QSize(16, 16), QSize(32, 32), QSize(48, 48)};
    }
    QString key() const override { return QStringLiteral("testconsole.drawn"); }
    QIconEngine* clone() const override { return new DrawnIconEngine(*this); }

private:
    int id_;
    QHash<std::pair<int, QIcon::Mode>, QPixmap> drawn_;
};

}  // namespace

// Each QIcon gets its own engine and so its own cache, and ids failing IsResourceIcon give a null
// icon.
QIcon ResourceIcon(int id) {
    return IsResourceIcon(id) ? QIcon(new DrawnIconEngine(id)) : QIcon();
}

}  // namespace testconsole
