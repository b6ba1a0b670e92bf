#pragma once
// A bar on a shown host window, with every notification recorded and the
// owner's answer chosen by the test.
#include <QCoreApplication>
#include <QPainter>
#include <QPushButton>
#include <QWidget>
#include <memory>
#include <vector>

#include "controls/out_bar_ctrl.h"
#include "controls/window_style.h"

namespace controls::test {

struct Notification {
    int code;
    OutBarNotifyParam param;
};

// A plain coloured square, so that items have icons of a known size.
inline QPixmap Square(int side, QColor color) {
    QPixmap pixmap(side, side);
    pixmap.fill(color);
    return pixmap;
}

class OutBarHost {
public:
    explicit OutBarHost(std::uint32_t flags, QSize size = QSize(120, 300),
                        std::unique_ptr<COutBarCtrl> bar = nullptr)
        : large(QSize(32, 32)), small(QSize(16, 16)) {
        host.resize(size.width() + 20, size.height() + 20);
        this->bar = bar ? bar.release() : new COutBarCtrl;
        this->bar->Create(ws::kVisible | ws::kChild, QRect(QPoint(10, 10), size), &host, 0xE900,
                          flags);
        this->bar->SetOwner([this](int code, const OutBarNotifyParam& param) {
            seen.push_back({code, param});
            return answer;
        });
        for (QColor c : {QColor(Qt::red), QColor(Qt::green), QColor(Qt::blue), QColor(Qt::cyan)}) {
            large.Add(Square(32, c));
            small.Add(Square(16, c));
        }
        this->bar->SetImageList(&large, COutBarCtrl::kLargeImages);
        this->bar->SetImageList(&small, COutBarCtrl::kSmallImages);
        // The next tab stop after the bar, where focus must not wander.
        next = new QPushButton(QStringLiteral("Next"), &host);
        next->setGeometry(0, 0, 10, 10);
        host.show();
    }

    // Adds a folder with items labelled "0", "1", ... and image k % 4.
    int AddFolder(const QString& caption, int items) {
        const int folder = bar->AddFolder(caption, 0);
        for (int k = 0; k < items; ++k) {
            bar->InsertItem(folder, -1, QString::number(k), k % 4, static_cast<std::uint32_t>(k));
        }
        return folder;
    }

    std::vector<QString> Labels() const {
        std::vector<QString> labels;
        for (int k = 0; k < bar->GetItemCount(); ++k) {
            labels.push_back(bar->GetItemText(k));
        }
        return labels;
    }

    // Notifications other than the hot-item ones.
    std::vector<Notification> Seen() const {
        std::vector<Notification> out;
        for (const auto& n : seen) {
            if (n.code != kNotifyHotItem) {
                out.push_back(n);
            }
        }
        return out;
    }

    QPoint IconCenter(int item) const { return bar->GetItemGeometry(item).icon.center(); }

    // Paints the bar once, as a show would, so that the scroll buttons are placed.
    QImage Paint() const { return bar->grab().toImage(); }

    QWidget host;
    COutBarCtrl* bar;
    QPushButton* next;
    CImageList large;
    CImageList small;
    std::vector<Notification> seen;
    long answer = 1;
};

}  // namespace controls::test
