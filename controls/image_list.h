#pragma once
// A list of equally sized images addressed by index, as the bar and the
// dialogs share them. The caller owns a list; controls only point at it.
// Each image keeps every resolution it was given, so that it is drawn from
// the one that fits the screen's device pixel ratio.
#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <vector>

class QPainter;

namespace controls {

class CImageList {
public:
    explicit CImageList(QSize imageSize) : size_(imageSize) {}

    // Appends the icon with all its sizes; returns its index.
    int Add(const QIcon& icon);
    // Appends the picture scaled to the list's size at its own device pixel
    // ratio; returns its index.
    int Add(const QPixmap& pixmap);

    int GetImageCount() const { return static_cast<int>(images_.size()); }
    QSize GetImageSize() const { return size_; }
    bool IsValid(int index) const { return index >= 0 && index < GetImageCount(); }

    // The image at index as an icon; a null icon for an invalid index.
    QIcon GetIcon(int index) const;
    // Draws the image at the list's size with its top-left corner at `at`,
    // at the painter's device pixel ratio; nothing for an invalid index.
    void Draw(QPainter& painter, int index, QPoint at) const;

private:
    QSize size_;
    std::vector<QIcon> images_;
};

}  // namespace controls
