#pragma once
// The gallery: an outlook bar, a caption bar and two link labels on one
// window, with a log of what the bar tells its owner.
#include <QLabel>
#include <QPlainTextEdit>
#include <QWidget>

#include "controls/caption_bar.h"
#include "controls/image_list.h"
#include "controls/link_label.h"
#include "controls/out_bar_ctrl.h"

namespace controls::gallery {

class GalleryWindow : public QWidget {
    Q_OBJECT

public:
    // The large-icon bar is named "largeBar".
    GalleryWindow();

private:
    void SetUpBar(COutBarCtrl& bar, const QRect& rect, std::uint32_t flags, const QString& name);
    long OnOutbarNotify(COutBarCtrl& bar, const QString& name, int code,
                        const OutBarNotifyParam& param);
    void Log(const QString& line);

    CImageList largeImages_{QSize(32, 32)};
    CImageList smallImages_{QSize(16, 16)};
    COutBarCtrl bar_;
    COutBarCtrl smallBar_;
    CCaptionBar caption_;
    QFont captionFont_;
    QLabel* siteLabel_;
    QLabel* mailLabel_;
    CLinkLabel siteLink_;
    CLinkLabel mailLink_;
    QPlainTextEdit* log_;
};

}  // namespace controls::gallery
