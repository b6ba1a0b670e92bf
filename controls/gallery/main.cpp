// controls-gallery: shows the outlook bar, the caption bar and the link
// labels so that a person can try them. With --screenshot FILE it saves a
// picture of the window instead of running.
#include <QApplication>
#include <QMouseEvent>
#include <QTimer>

#include "controls/gallery/gallery_window.h"

namespace {

// A click on the bar's second item, so that the picture shows a selection.
void ClickSecondItem(controls::COutBarCtrl& bar) {
    const QPoint at = bar.GetItemGeometry(1).icon.center();
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, at, bar.mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(&bar, &event);
    }
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    controls::gallery::GalleryWindow window;
    window.show();
    const QStringList args = app.arguments();
    const qsizetype shot = args.indexOf(QStringLiteral("--screenshot"));
    if (shot < 0) {
        return app.exec();
    }
    if (shot + 1 >= args.size()) {
        std::fprintf(stderr, "usage: controls-gallery [--screenshot FILE.png]\n");
        return 2;
    }
    // Active, so that the bar shows its focus mark on the clicked item.
    QApplication::setActiveWindow(&window);
    ClickSecondItem(*window.findChild<controls::COutBarCtrl*>("largeBar"));
    QApplication::processEvents();
    return window.grab().save(args[shot + 1]) ? 0 : 1;
}
