// COutBarCtrl folder-switch animation: the new folder's header and items
// slide over the old content one header height per step.
#include <QPainter>
#include <QThread>

#include "controls/out_bar_ctrl.h"

namespace controls {

void COutBarCtrl::AnimateFolderSwitch(int from, int to) {
    if (!isVisible() || GetFolder(from) == nullptr || GetFolder(to) == nullptr || from == to) {
        return;
    }
    const QPixmap before = RenderWithFolder(from);
    const QPixmap after = RenderWithFolder(to);
    const QRect client = GetClientRect();
    const int h = kHeaderHeight;
    const int n = GetFolderCount();
    const int bottom = client.top() + client.height();
    // The bottom of the folder's item area; below the lower of the two
    // folders the headers stay where they are. The headers between move, so
    // the base frame must not show them there.
    auto areaBottom = [&](int folder) { return bottom - (n - folder - 1) * h; };
    const int footer = areaBottom(std::max(from, to));

    // One step: `over` shifted down by `shift`, shown on `base` from `top`
    // down to the footer.
    auto step = [&](const QPixmap& base, const QPixmap& over, int shift, int top) {
        animationFrame_ = base;
        QPainter p(&animationFrame_);
        p.setClipRect(QRect(client.left(), top, client.width(), footer - top));
        p.drawPixmap(0, shift, over);
        p.end();
        repaint();
        WaitForNextFrame();
    };

    if (to > from) {
        // The new header rises from the bottom onto the old header's bottom
        // (its own place once open); headers between ride above it.
        const int newHeaderTop = bottom - (n - to) * h;
        const int oldHeaderBottom = client.top() + (from + 1) * h - 1;
        const int finalTop = client.top() + to * h - 1;
        for (int y = newHeaderTop - h; y > finalTop; y -= h) {
            step(before, after, y - finalTop, std::max(oldHeaderBottom, y - (to - from - 1) * h));
        }
    } else {
        // The old content, with the headers between, slides down until the
        // first of them comes to rest under the new folder's item area.
        const int areaTop = client.top() + (to + 1) * h - 1;
        for (int y = areaTop; y < areaBottom(to); y += h) {
            step(after, before, y - areaTop, y);
        }
    }
    animationFrame_ = QPixmap();
}

void COutBarCtrl::WaitForNextFrame() {
    if (animationDelay_ > 0) {
        QThread::msleep(static_cast<unsigned long>(animationDelay_));
    }
}

}  // namespace controls
