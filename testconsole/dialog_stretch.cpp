/*
 * Keeps chosen controls placed as a dialog grows: Follow records each control's geometry and
 * edges, and Apply works out every place again from those recorded rectangles, so nothing builds
 * up across resizes.
 */
#include "testconsole/dialog_stretch.h"

#include <QWidget>

namespace testconsole {

DialogStretch::DialogStretch(QWidget* dialog) : dialog_(dialog), base_(dialog->size()) {
    dialog->setMinimumSize(base_);
    dialog->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

void DialogStretch::Follow(QWidget* control, int edges) {
    anchored_.push_back({control, control->geometry(), edges});
}

void DialogStretch::Apply() {
    // The growth is measured from the template size; with the dialog 40 wider and 20 taller, a
    // kFollowRight | kGrowTall control moves 40 right and becomes 20 taller.
    const QSize grown = dialog_->size() - base_;
    for (const Anchored& a : anchored_) {
        QRect place = a.base;
        if (a.edges & kFollowRight)
            place.translate(grown.width(), 0);
        if (a.edges & kFollowBottom)
            place.translate(0, grown.height());
        if (a.edges & kGrowWide)
            place.setWidth(place.width() + grown.width());
        if (a.edges & kGrowTall)
            place.setHeight(place.height() + grown.height());
        a.control->setGeometry(place);
    }
}

}  // namespace testconsole
