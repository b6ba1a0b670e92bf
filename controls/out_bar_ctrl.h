#pragma once
// COutBarCtrl: a vertical navigation bar of folder headers and, between the
// headers above and below the open folder, that folder's icon items.
#include <QBasicTimer>
#include <QColor>
#include <QCursor>
#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "controls/image_list.h"
#include "controls/out_bar_label_edit.h"

namespace controls {

struct OutBarItem {
    int image = -1;  // index into the image list of the current layout; negative: no icon
    QString label;   // a null string when the item has no label
    std::uint32_t data = 0;
};

struct OutBarFolder {
    QString caption;
    std::uint32_t data = 0;
    // The folder's own lists; null means the bar's lists apply.
    CImageList* largeImages = nullptr;
    CImageList* smallImages = nullptr;
    std::vector<OutBarItem> items;
};

// Record of notification 4. The bar fills `target` with the drop position
// (the item count for "after the last item") and leaves `reserved` 0.
struct OutBarDropRecord {
    std::int32_t target = 0;
    std::int32_t reserved = 0;
    std::int32_t folder = 0;  // the selected folder
    std::int32_t item = 0;    // the dragged item's index
};

// Notification codes, sent to the owner with their parameter.
enum OutBarNotifyCode {
    kNotifyItemClick = 1,      // index: the clicked item
    kNotifyItemRenamed = 2,    // index + text; a non-zero answer accepts the label
    kNotifyFolderRenamed = 3,  // index + text; a non-zero answer accepts the caption
    kNotifyDragItem = 4,       // drop; a non-zero answer lets the bar move the item
    kNotifyFolderChange = 5,   // index: the opened folder
    kNotifyHotItem = 6,        // index: the new hot item, -1 for none
};

struct OutBarNotifyParam {
    int index = -1;         // codes 1, 5, 6; codes 2 and 3: the renamed item or folder
    QString text;           // codes 2 and 3: the new text
    OutBarDropRecord drop;  // code 4
};

// The owner's handler: code and parameter in, the owner's answer out (only
// codes 2, 3 and 4 look at the answer).
using OutBarNotifyHandler = std::function<long(int code, const OutBarNotifyParam& param)>;

// Where an item's parts lie, in widget co-ordinates.
struct OutBarItemGeometry {
    QRect block;  // the whole item, moved by the margins and the scroll offset
    QRect icon;
    QRect label;
};

class COutBarCtrl : public QWidget {
    Q_OBJECT
    friend class OutBarPartAccessible;  // presses an item as a click does

public:
    // Flags given to Create.
    static constexpr std::uint32_t kSmallIconFlag =
        0x001;  // small-icon layout (clear: large icons)
    static constexpr std::uint32_t kDragItemsFlag = 0x080;  // items move by dragging
    static constexpr std::uint32_t kAnimateFoldersFlag = 0x100;
    static constexpr std::uint32_t kSelectItemFlag = 0x200;  // the last clicked item stays framed
    static constexpr std::uint32_t kInitialFlags = 0x3FC;

    // SetImageList kinds.
    static constexpr int kSmallImages = 1;
    static constexpr int kLargeImages = 2;

    // Commands and their update state.
    static constexpr int kLargeIconCommand = 5017;
    static constexpr int kSmallIconCommand = 5018;

    // HitTest kinds.
    enum HitKind {
        kHitNothing = -1,
        kHitFolder = 0,
        kHitItem = 1,
        kHitUpScroll = 2,
        kHitDownScroll = 3
    };

    // Timers on the bar.
    static constexpr int kHoverTimer = 1;   // 100 ms hover polling
    static constexpr int kScrollTimer = 2;  // 300 ms scroll auto-repeat
    static constexpr int kHoverInterval = 100;
    static constexpr int kScrollInterval = 300;

    static constexpr int kHeaderHeight = 22;

    explicit COutBarCtrl(QWidget* parent = nullptr);
    ~COutBarCtrl() override;

    // Places the bar on `parent` with a static edge; honours ws::kVisible of
    // `style`. Stores the flags. True on success.
    bool Create(std::uint32_t style, const QRect& rect, QWidget* parent, int id,
                std::uint32_t flags);
    int GetDlgCtrlID() const { return id_; }

    // Receiver of notifications; without one the bar's notifications are
    // answered 0.
    void SetOwner(OutBarNotifyHandler handler) { owner_ = std::move(handler); }

    int AddFolder(const QString& caption, std::uint32_t data);
    void RemoveFolder(int folder);
    int InsertItem(int folder, int position, const QString& label, int image, std::uint32_t data);
    void RemoveItem(int item);
    bool IsValidItem(int item) const;
    QString GetItemText(int item) const;
    int GetFolderCount() const { return static_cast<int>(folders_.size()); }
    int GetSelFolder() const { return selFolder_; }
    int GetItemCount() const;
    void SetSelFolder(int folder);
    CImageList* SetImageList(CImageList* list, int kind);
    void SetSmallIconView(bool on);
    bool IsSmallIconView() const { return (flags_ & kSmallIconFlag) != 0; }

    // A folder's own image lists (kind as for SetImageList); returns the previous one.
    CImageList* SetFolderImageList(int folder, CImageList* list, int kind);
    const OutBarFolder* GetFolder(int folder) const;
    const OutBarItem* GetItem(int item) const;  // of the selected folder

    std::uint32_t GetFlags() const { return flags_; }
    void SetAnimationDelay(int ms) { animationDelay_ = ms; }  // negative: no animation
    int GetAnimationDelay() const { return animationDelay_; }

    // Commands 5017 and 5018 and their update handlers.
    bool OnCommand(int id);
    bool IsCommandChecked(int id) const;

    // Geometry, in widget co-ordinates.
    QRect GetClientRect() const;  // inside the static edge
    QRect GetFolderRect(int folder) const;
    QRect GetInsideRect() const;  // the item area
    OutBarItemGeometry GetItemGeometry(int item) const;
    int GetFirstVisibleItem() const { return firstItem_; }
    void GetVisibleRange(int& first, int& last) const;
    bool IsUpScrollVisible() const { return upVisible_; }
    bool IsDownScrollVisible() const { return downVisible_; }
    QRect GetUpScrollRect() const { return upArrow_; }
    QRect GetDownScrollRect() const { return downArrow_; }

    int HitTest(QPoint point, int& index) const;

    int GetHotItem() const { return hotItem_; }
    int GetHotFolder() const { return hotFolder_; }
    int GetPressedItem() const { return pressedItem_; }
    int GetDropTarget() const { return dropTarget_; }
    bool IsDragging() const { return dragging_; }

    void StartFolderRename(int folder);
    void StartItemRename(int item);
    OutBarLabelEdit* GetLabelEdit() const { return edit_; }

    // The keyboard: Up, Down, Home and End move a focus mark through the
    // headers and items in the order they show; Enter or Space act as a click
    // on it; F2 renames it when SetKeyboardRename allows (off at first).
    void SetKeyboardRename(bool allowed) { keyboardRename_ = allowed; }
    // The focus mark: kHitFolder or kHitItem and its index.
    int GetFocusMark(int& index) const;

    // Called by OutBarLabelEdit when an edit ends with a non-empty text.
    long OnLabelEdited(int kind, OutBarLabelEdit* edit);

protected:
    // The handler of timer 1 (hover poll) and timer 2 (scroll auto-repeat);
    // timerEvent forwards here.
    void OnTimer(int id);
    bool IsTimerActive(int id) const;

    // Slides the new folder's content over the old one; blocks for the steps
    // times the animation delay.
    virtual void AnimateFolderSwitch(int from, int to);
    // The pause after each frame of the folder-switch animation is shown:
    // the animation delay.
    virtual void WaitForNextFrame();

    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    enum class Track { kNone, kItem, kFolder, kScroll };

    long Notify(int code, const OutBarNotifyParam& param);
    void CancelItemRename();
    void LoadColors();
    CImageList* CurrentImageList(int folder) const;

    struct ItemSizes {
        QSize icon{0, 0};
        QSize label{0, 0};
        QSize block{0, 0};
    };
    // One folder's item sizes in the current layout, and the offset of each
    // block from the first (spacing included; one more entry at the end).
    struct ItemMetrics {
        int folder = -1;
        std::vector<ItemSizes> sizes;
        std::vector<int> tops;
        int Count() const { return static_cast<int>(sizes.size()); }
    };
    // Measured on first use after a change, then kept for that folder: hit
    // tests and paints on every mouse move only read them.
    const ItemMetrics& Metrics(int folder) const;
    // Called by everything that changes what the sizes depend on: folders,
    // items, labels, image lists, the layout, the width and the font.
    void InvalidateLayout();
    // Item `item` of the measured folder laid out in `area` scrolled to `firstItem`.
    OutBarItemGeometry ItemGeometryIn(const ItemMetrics& metrics, const QRect& area, int firstItem,
                                      int item) const;
    void UpdateScrollButtons();
    int LastItemBottom() const;
    bool LastItemFits() const;
    bool IsBelowLastItem(QPoint point) const;

    void PaintBar(QPainter& p);
    void PaintFolderHeader(QPainter& p, int folder, bool pressed) const;
    void PaintItems(QPainter& p, int folder, const QRect& area, int firstItem) const;
    void PaintScrollButton(QPainter& p, const QRect& rect, bool up, bool pressed) const;
    void PaintHighlights(QPainter& p) const;
    // The item area less the scroll buttons shown.
    QRegion ItemClip() const;
    void PaintDropMark(QPainter& p) const;

    void SetHotFolder(int folder);
    void SetHotItem(int item, bool pressedLook);
    void ClearHotState();
    // Hover highlighting for the mouse at `pos`, nothing being pressed.
    void HoverAt(QPoint pos);

    // The keyboard's stops: headers down to the open folder's, its items,
    // the headers below. A position in that order and back.
    int FocusPosition() const;
    void SetFocusPosition(int position);
    void ActivateFocusMark();
    void RenameFocusMark();
    void ScrollIntoView(int item);
    QRect FocusMarkRect() const;
    void PaintFocusMark(QPainter& p) const;

    void PressItem(int item);
    void TrackItemMove(QPoint pos);
    void ReleaseItem(QPoint pos);
    void PressFolder(int folder);
    void ReleaseFolder(QPoint pos);
    void PressScroll(int kind);
    void ReleaseScroll(QPoint pos);
    bool ScrollOneItem(bool down);
    void EndScrollHold();
    void DropItem(int source, int target);
    void ItemClicked(int item);
    void EndTracking();

    // Replaces any open edit with `edit` over `rect`, holding `text`, focused.
    void OpenLabelEdit(OutBarLabelEdit* edit, const QRect& rect, const QString& text);
    // The whole bar drawn off-screen, ready to copy in one go.
    QPixmap PaintToPixmap();
    // The bar as it looks with `folder` open, for the folder-switch animation.
    QPixmap RenderWithFolder(int folder);

    // Model.
    std::vector<OutBarFolder> folders_;
    int selFolder_ = 0;
    int firstItem_ = 0;
    std::uint32_t flags_ = kInitialFlags;
    int id_ = 0;
    int smallLabelGap_ = 4;
    int largeLabelGap_ = 3;
    int smallItemSpacing_ = 10;
    int largeItemSpacing_ = 8;
    int leftMargin_ = 5;
    int topMargin_ = 5;
    int animationDelay_ = 10;
    CImageList* largeImages_ = nullptr;
    CImageList* smallImages_ = nullptr;
    OutBarNotifyHandler owner_;

    // Highlights and tracking.
    int hotFolder_ = -1;
    int hotItem_ = -1;
    bool hotPressed_ = false;
    int pressedItem_ = -1;
    int dropTarget_ = -1;
    int dropMarkKind_ = -1;
    bool dragging_ = false;
    Track track_ = Track::kNone;
    int trackIndex_ = -1;        // source item, pressed header or held scroll kind
    bool trackPressed_ = false;  // the tracked header or button shows pressed
    QPoint lastPoint_;           // position of the last mouse message
    bool upVisible_ = false;
    bool downVisible_ = false;
    bool upPressed_ = false;
    bool downPressed_ = false;
    QRect upArrow_;
    QRect downArrow_;

    // Folder-switch animation frame shown instead of the normal paint.
    QPixmap animationFrame_;

    mutable std::optional<ItemMetrics> metrics_;

    int focusKind_ = kHitNothing;
    int focusIndex_ = -1;
    bool keyboardRename_ = false;
    int wheelDelta_ = 0;  // eighths of a degree not yet scrolled

    QBasicTimer hoverTimer_;
    QBasicTimer scrollTimer_;

    QColor backgroundColor_;
    QColor textColor_;
    QColor faceColor_;
    QColor highlightColor_;
    QColor shadowColor_;
    QColor darkShadowColor_;
    QColor itemDarkEdge_;  // 3D dark shadow, kept visible on the item background
    QCursor handCursor_;
    QCursor dragCursor_;
    QCursor noDropCursor_;

    QPointer<OutBarLabelEdit> edit_;
};

}  // namespace controls
