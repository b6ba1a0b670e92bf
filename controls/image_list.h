#pragma once
// A list of equally sized images addressed by index, as the bar and the
// dialogs share them. The caller owns a list; controls only point at it.
#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <vector>

class QPainter;

namespace controls {

class CImageList {
public:
    explicit CImageList(QSize imageSize) : size_(imageSize) {}

    // Appends the image scaled to the list's size; returns its index.
    int Add(const QIcon& icon);
    int Add(const QPixmap& pixmap);

    int GetImageCount() const { return static_cast<int>(images_.size()); }
    QSize GetImageSize() const { return size_; }
    bool IsValid(int index) const { return index >= 0 && index < GetImageCount(); }

    // The image at index as an icon; a null icon for an invalid index.
    QIcon GetIcon(int index) const;
    // Draws the image with its top-left corner at `at`; nothing for an invalid index.
    void Draw(QPainter& painter, int index, QPoint at) const;

private:
    QSize size_;
    std::vector<QPixmap> images_;
};

}  // namespace controls
