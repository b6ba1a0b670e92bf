#include "controls/image_list.h"

#include <QPainter>

namespace controls {

int CImageList::Add(const QIcon& icon) {
    return Add(icon.pixmap(size_));
}

int CImageList::Add(const QPixmap& pixmap) {
    QPixmap image = pixmap;
    if (image.size() != size_) {
        image = pixmap.scaled(size_, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    images_.push_back(image);
    return GetImageCount() - 1;
}

QIcon CImageList::GetIcon(int index) const {
    return IsValid(index) ? QIcon(images_[static_cast<size_t>(index)]) : QIcon();
}

void CImageList::Draw(QPainter& painter, int index, QPoint at) const {
    if (IsValid(index)) {
        painter.drawPixmap(at, images_[static_cast<size_t>(index)]);
    }
}

}  // namespace controls
