#pragma once
// A dialog built from a template at a fixed size made resizable: its size in
// the template becomes the smallest, and chosen controls move with its right
// or bottom edge or grow with it while the rest keep their places.
#include <QRect>
#include <QSize>
#include <vector>

class QWidget;

namespace testconsole {

class DialogStretch {
public:
    enum Edge {
        kFollowRight = 1,   // moves with the right edge
        kFollowBottom = 2,  // moves with the bottom edge
        kGrowWide = 4,      // its right side moves with the right edge
        kGrowTall = 8,      // its bottom moves with the bottom edge
    };

    // Takes the dialog's present size as the template's.
    explicit DialogStretch(QWidget* dialog);

    void Follow(QWidget* control, int edges);
    // Places the controls for the dialog's present size; from its resizeEvent.
    void Apply();

private:
    struct Anchored {
        QWidget* control;
        QRect base;
        int edges;
    };
    QWidget* dialog_;
    QSize base_;
    std::vector<Anchored> anchored_;
};

}  // namespace testconsole
