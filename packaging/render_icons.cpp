// render-icons: the two consoles' application icons as a hicolor theme tree.
//   render-icons OUTPUT_DIR KESTRIN_MANAGER_PICTURE SIZE...
// writes OUTPUT_DIR/SIZExSIZE/apps/{kestrin-manager,trelvik}.png.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <cstdio>

#include "resources/testconsole/icons.h"

namespace {

// Whole multiples keep the picture's hard pixel edges; other sizes are smoothed.
QImage ScaledPicture(const QImage& picture, int size) {
    const Qt::TransformationMode mode =
        size % picture.width() == 0 ? Qt::FastTransformation : Qt::SmoothTransformation;
    return picture.scaled(size, size, Qt::IgnoreAspectRatio, mode);
}

bool Save(const QImage& image, const QString& root, int size, const QString& name) {
    const QString folder = QStringLiteral("%1/%2x%2/apps").arg(root).arg(size);
    return QDir().mkpath(folder) && image.save(folder + '/' + name + QStringLiteral(".png"));
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    const QStringList args = QGuiApplication::arguments();
    if (args.size() < 4) {
        std::fputs("usage: render-icons OUTPUT_DIR KESTRIN_MANAGER_PICTURE SIZE...\n", stderr);
        return 2;
    }
    const QImage picture(args[2]);
    if (picture.isNull()) {
        std::fprintf(stderr, "render-icons: cannot read %s\n", qPrintable(args[2]));
        return 1;
    }
    for (qsizetype i = 3; i < args.size(); ++i) {
        const int size = args[i].toInt();
        const bool saved =
            size > 0 &&
            Save(ScaledPicture(picture, size), args[1], size, QStringLiteral("kestrin-manager")) &&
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
