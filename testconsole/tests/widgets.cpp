/*
 * Helpers that drive the console's navigation bar as a user does: they read its item texts, click
 * an item with synthetic mouse events, wait for the bar to fill or become enabled, and answer the
 * next file dialog. Each wait polls through QTest::qWaitFor, which keeps the event loop running so
 * the window's device work can go on.
 */
#include "testconsole/tests/widgets.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>

namespace testconsole::test {

// Texts in bar order, from index 0 to GetItemCount() - 1; an empty bar gives an empty vector.
std::vector<QString> ItemTexts(const controls::COutBarCtrl& bar) {
    std::vector<QString> texts;
    for (int i = 0; i < bar.GetItemCount(); ++i)
        texts.push_back(bar.GetItemText(i));
    return texts;
}

void ClickItem(controls::COutBarCtrl& bar, int index) {
    // Aims at the centre of the item's icon, where the bar draws it.
    const QPoint at = bar.GetItemGeometry(index).icon.center();
    // The events come in the order a real mouse sends them; the press holds LeftButton, and the
    // release names it as the changed button with none held.
    for (QEvent::Type type :
         {QEvent::MouseMove, QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, at, bar.mapToGlobal(at),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier);
        // sendEvent delivers at once, so each event is handled before the next one is built.
        QApplication::sendEvent(&bar, &event);
    }
}

bool ShowAndConnect(QWidget& mainWindow) {
    mainWindow.show();
    auto* bar = Part<controls::COutBarCtrl>(mainWindow, "outBar");
    // qWaitFor runs events for up to 15000 ms and gives false on timeout; a missing bar also gives
    // false.
    return bar != nullptr && QTest::qWaitFor([bar] { return bar->GetItemCount() > 0; }, 15000);
}

bool WaitForDevice(QWidget& mainWindow) {
    auto* bar = Part<controls::COutBarCtrl>(mainWindow, "outBar");
    // OnDeviceActivity enables the bar only while the worker is not busy.
    return bar != nullptr && QTest::qWaitFor([bar] { return bar->isEnabled(); }, 15000);
}

void ChooseFile(const QString& file) {
    // Called before the dialog opens; the handler runs from the dialog's own exec() loop once it
    // is the active modal widget.
    WhenModal<QFileDialog>([file](QFileDialog* dialog) {
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        if (name != nullptr)
            name->setText(file);
        // Without its name box nothing is chosen, which the caller sees.
        static_cast<QDialog*>(dialog)->done(name != nullptr ? QDialog::Accepted
                                                            : QDialog::Rejected);
    });
}

}  // namespace testconsole::test
