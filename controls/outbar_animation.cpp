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

    auto show = [this](QPixmap frame) {
        m_animationFrame = std::move(frame);
        repaint();
        if (m_nAnimationDelay > 0) {
            QThread::msleep(static_cast<unsigned long>(m_nAnimationDelay));
        }
    };

    if (to > from) {
        // The new header rises from the bottom onto the old header's bottom.
        const int newHeaderTop = bottom - (n - to) * h;
        const int oldHeaderBottom = client.top() + (from + 1) * h - 1;
        const int finalTop = client.top() + to * h - 1;
        for (int y = newHeaderTop - h; y > oldHeaderBottom; y -= h) {
            QPixmap frame = before;
            QPainter p(&frame);
            p.setClipRect(QRect(client.left(), y, client.width(), footer - y));
            p.drawPixmap(0, y - finalTop, after);
            p.end();
            show(std::move(frame));
        }
    } else {
        // The old content, with the headers between, slides down out of the way.
        const int areaTop = client.top() + (to + 1) * h - 1;
        for (int y = areaTop; y < footer; y += h) {
            QPixmap frame = after;
            QPainter p(&frame);
            p.setClipRect(QRect(client.left(), y, client.width(), footer - y));
            p.drawPixmap(0, y - areaTop, before);
            p.end();
            show(std::move(frame));
        }
    }
    m_animationFrame = QPixmap();
}

}  // namespace controls
