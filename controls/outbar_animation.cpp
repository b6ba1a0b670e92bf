// COutBarCtrl folder-switch animation: the new folder's header and items
// slide over the old content one header height per step.
#include <QPainter>
#include <QThread>

#include "controls/outbar_ctrl.h"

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
    // Where the headers below the new folder begin once it is open.
    const int footer = bottom - (n - to - 1) * h;

    // One step: `over` shifted down by `shift`, shown on `base` from `top`
    // down to the headers below the new folder.
    auto step = [&](const QPixmap& base, const QPixmap& over, int shift, int top) {
        m_animationFrame = base;
        QPainter p(&m_animationFrame);
        p.setClipRect(QRect(client.left(), top, client.width(), footer - top));
        p.drawPixmap(0, shift, over);
        p.end();
        repaint();
        if (m_nAnimationDelay > 0) {
            QThread::msleep(static_cast<unsigned long>(m_nAnimationDelay));
        }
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
        // The old content, with the headers between, slides down out of the way.
        const int areaTop = client.top() + (to + 1) * h - 1;
        for (int y = areaTop; y < footer; y += h) {
            step(after, before, y - areaTop, y);
        }
    }
    m_animationFrame = QPixmap();
}

}  // namespace controls
