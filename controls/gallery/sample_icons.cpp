/*
 * Draws the gallery's eight sample pictures with QPainter on a 32-unit grid scaled to any pixel
 * size, each filled with its own tint and outlined in a darker shade. PictureIcon bundles three
 * sizes of one picture into a QIcon so that icon lists can pick a sharp one.
 */
#include "controls/gallery/sample_icons.h"

#include <QPainter>
#include <QPainterPath>

namespace controls::gallery {

namespace {

QColor Tint(Picture picture) {
    switch (picture) {
        case Picture::kRun:
            return QColor(46, 139, 87);
        case Picture::kReconnect:
            return QColor(30, 110, 200);
        case Picture::kKey:
            return QColor(210, 160, 20);
        case Picture::kServer:
            return QColor(90, 90, 110);
        case Picture::kLog:
            return QColor(160, 82, 45);
        case Picture::kSettings:
            return QColor(112, 128, 144);
        case Picture::kGlobe:
            return QColor(0, 128, 160);
        case Picture::kMail:
            return QColor(178, 34, 34);
    }
    // Reached only for a value outside the eight enumerators, which the switch does not cover.
    return Qt::gray;
}

}  // namespace

QPixmap DrawPicture(Picture picture, int side) {
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Maps the 32-unit design grid onto the pixmap: at side 16 the factor is 0.5, so the run
    // picture's 26-unit square becomes 13 pixels.
    p.scale(side / 32.0, side / 32.0);
    const QColor tint = Tint(picture);
    // QColor::darker(150) gives the tint at two thirds of its brightness, outlining every shape
    // drawn with this pen.
    p.setPen(QPen(tint.darker(150), 1.5));
    p.setBrush(tint);
    switch (picture) {
        case Picture::kRun: {
            p.drawRoundedRect(QRectF(3, 3, 26, 26), 5, 5);
            QPainterPath play;
            play.moveTo(12, 9);
            play.lineTo(23, 16);
            play.lineTo(12, 23);
            play.closeSubpath();
            p.fillPath(play, Qt::white);
            break;
        }
        case Picture::kReconnect:
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(tint, 4, Qt::SolidLine, Qt::RoundCap));
            // Qt angles are in sixteenths of a degree: the arc starts at 30 degrees and runs 270,
            // leaving a gap on the right where the arrowhead sits.
            p.drawArc(QRectF(6, 6, 20, 20), 30 * 16, 270 * 16);
            p.setBrush(tint);
            p.setPen(Qt::NoPen);
            p.drawPolygon(QPolygonF({QPointF(20, 3), QPointF(29, 9), QPointF(20, 14)}));
            break;
        case Picture::kKey:
            p.drawEllipse(QRectF(3, 9, 14, 14));
            p.drawRect(QRectF(15, 14, 14, 4));
            p.drawRect(QRectF(23, 18, 3, 5));
            p.setBrush(Qt::white);
            p.drawEllipse(QRectF(7, 13, 6, 6));
            break;
        case Picture::kServer:
            // Three 7-unit slabs 9 units apart, at y 4, 13 and 22, each with a small green light
            // near its right end.
            for (int k = 0; k < 3; ++k) {
                p.drawRect(QRectF(5, 4 + k * 9, 22, 7));
                p.fillRect(QRectF(22, 6.5 + k * 9, 2, 2), Qt::green);
            }
            break;
        case Picture::kLog:
            p.setBrush(Qt::white);
            p.drawRect(QRectF(7, 3, 18, 26));
            for (int k = 0; k < 5; ++k) {
                p.drawLine(QPointF(10, 8 + k * 4.5), QPointF(22, 8 + k * 4.5));
            }
            break;
        case Picture::kSettings:
            // Eight teeth, 45 degrees apart round the centre (16,16), each running from 8 to 14
            // units out; the body drawn after them, of radius 10, covers their inner ends so 4
            // units of each stick out.
            for (int k = 0; k < 8; ++k) {
                p.save();
                p.translate(16, 16);
                p.rotate(k * 45);
                p.drawRect(QRectF(-2.5, -14, 5, 6));
                p.restore();
            }
            p.drawEllipse(QRectF(6, 6, 20, 20));
            p.setBrush(Qt::white);
            p.drawEllipse(QRectF(12, 12, 8, 8));
            break;
        case Picture::kGlobe:
            p.drawEllipse(QRectF(3, 3, 26, 26));
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(Qt::white, 1.2));
            p.drawEllipse(QRectF(10, 3, 12, 26));
            p.drawLine(QPointF(3, 16), QPointF(29, 16));
            p.drawLine(QPointF(16, 3), QPointF(16, 29));
            break;
        case Picture::kMail:
            p.setBrush(Qt::white);
            p.drawRect(QRectF(3, 7, 26, 18));
            p.drawLine(QPointF(3, 7), QPointF(16, 18));
            p.drawLine(QPointF(29, 7), QPointF(16, 18));
            break;
    }
    return pixmap;
}

QIcon PictureIcon(Picture picture) {
    QIcon icon;
    for (int side : {16, 32, 64}) {
        icon.addPixmap(DrawPicture(picture, side));
    }
    return icon;
}

}  // namespace controls::gallery
