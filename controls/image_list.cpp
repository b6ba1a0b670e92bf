/*
 * Stores images as icons by position; both Adds append, and GetIcon and Draw ignore out-of-range
 * indices.
 */
#include "controls/image_list.h"

#include <QPainter>

namespace controls {

int CImageList::Add(const QIcon& icon) {
    images_.push_back(icon);
    return GetImageCount() - 1;
}

int CImageList::Add(const QPixmap& pixmap) {
    QPixmap image = pixmap;
    // A pixmap whose device-independent size already matches is kept: 64 pixels at ratio 2 fits a
    // 32 list unscaled, but in a 16 list it is scaled to 32 pixels at ratio 2.
    if (image.deviceIndependentSize().toSize() != size_) {
        const qreal ratio = pixmap.devicePixelRatio();
        image = pixmap.scaled(size_ * ratio, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        image.setDevicePixelRatio(ratio);
    }
    return Add(QIcon(image));
}

QIcon CImageList::GetIcon(int index) const {
    return IsValid(index) ? images_[static_cast<size_t>(index)] : QIcon();
}

void CImageList::Draw(QPainter& painter, int index, QPoint at) const {
    if (IsValid(index)) {
        images_[static_cast<size_t>(index)].paint(&painter, QRect(at, size_));
    }
}

}  // namespace controls
