// render-icons: the two consoles' application icons as a hicolor theme tree.
//   render-icons OUTPUT_DIR SIZE...
// writes OUTPUT_DIR/SIZExSIZE/apps/{kestrin-manager,trelvik}.png, each drawn
// at its size.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <cstdio>

#include "resources/testconsole/icons.h"

namespace {

// KestrinManager's picture (a key over three connections on a blue tile),
// drawn on a 32-unit grid so that it is sharp at every size.
QImage KestrinManagerIcon(int size) {
    constexpr qreal kGrid = 32;
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / kGrid, size / kGrid);

    QLinearGradient tile(0, 1.5, 0, 30.5);
    tile.setColorAt(0, QColor(0x3f, 0x78, 0xcf));
    tile.setColorAt(1, QColor(0x17, 0x3a, 0x87));
    p.setPen(QPen(QColor(0x10, 0x2a, 0x63), 1.0));
    p.setBrush(tile);
    p.drawRoundedRect(QRectF(1.5, 1.5, 29, 29), 6, 6);

    // The key: a bow, a shaft and two teeth under one outline, which their
    // outlines drawn first and their fills drawn over them make.
    const QRectF shaft(12.5, 13.3, 15, 2.6);
    const QRectF teeth[] = {QRectF(21.5, 15.5, 2, 3.5), QRectF(25.5, 15.5, 2, 4.5)};
    const QPointF bow(9, 14.5);
    const QColor outline(0x9a, 0x6c, 0x05);
    for (const bool fill : {false, true}) {
        p.setPen(fill ? QPen(Qt::NoPen) : QPen(outline, 1.4));
        p.setBrush(fill ? QColor(0xf5, 0xc5, 0x2c) : outline);
        p.drawEllipse(bow, 4.6, 4.6);
        p.drawRect(shaft);
        for (const QRectF& tooth : teeth)
            p.drawRect(tooth);
    }
    p.setPen(QPen(outline, 0.7));
    p.setBrush(QColor(0xff, 0xf4, 0xc8));
    p.drawEllipse(QPointF(8.2, 14.5), 1.7, 1.7);

    // The connections.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xdc, 0xe8, 0xfb));
    for (const qreal x : {9.5, 16.0, 22.5})
        p.drawEllipse(QPointF(x, 25.5), 1.8, 1.8);
    return image;
}

bool Save(const QImage& image, const QString& root, int size, const QString& name) {
    const QString folder = QStringLiteral("%1/%2x%2/apps").arg(root).arg(size);
    return QDir().mkpath(folder) && image.save(folder + '/' + name + QStringLiteral(".png"));
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    const QStringList args = QGuiApplication::arguments();
    if (args.size() < 3) {
        std::fputs("usage: render-icons OUTPUT_DIR SIZE...\n", stderr);
        return 2;
    }
    for (qsizetype i = 2; i < args.size(); ++i) {
        const int size = args[i].toInt();
        const bool saved =
            size > 0 &&
            Save(KestrinManagerIcon(size), args[1], size, QStringLiteral("kestrin-manager")) &&
            Save(testconsole::ResourceIconPixmap(testconsole::icon::kApplication, size).toImage(),
                 args[1], size, QStringLiteral("trelvik"));
        if (!saved) {
            std::fprintf(stderr, "render-icons: cannot write the %s-pixel icons\n",
                         qPrintable(args[i]));
            return 1;
        }
    }
    return 0;
}
