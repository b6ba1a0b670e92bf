// COutBarCtrl: construction, the data model and its operations.
#include "controls/out_bar_ctrl.h"

#include <QEvent>
#include <utility>

#include "controls/contrast.h"
#include "controls/out_bar_accessible.h"
#include "controls/out_bar_label_edit.h"
#include "controls/window_style.h"

namespace controls {

COutBarCtrl::COutBarCtrl(QWidget* parent)
    : QWidget(parent),
      handCursor_(Qt::PointingHandCursor),
      dragCursor_(Qt::DragMoveCursor),
      noDropCursor_(Qt::ForbiddenCursor) {
    // Mouse tracking delivers moves with no button down, which hover highlighting needs.
    setMouseTracking(true);
    // Both tab and click give focus, for the keyboard's focus mark.
    setFocusPolicy(Qt::StrongFocus);
    // Every pixel comes from the back buffer; nothing to erase first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    LoadColors();
    // Each bar calls this, but only the first call installs the factory.
    InstallOutBarAccessibility();
}

COutBarCtrl::~COutBarCtrl() = default;

bool COutBarCtrl::Create(std::uint32_t style, const QRect& rect, QWidget* parent, int id,
                         std::uint32_t flags) {
    // Without a parent nothing changes and the call returns false. Only ws::kVisible of the style
    // is read here.
    if (parent == nullptr) {
        return false;
    }
    setParent(parent);
    setGeometry(rect);
    id_ = id;
    flags_ = flags;
    setVisible((style & ws::kVisible) != 0);
    return true;
}

long COutBarCtrl::Notify(int code, const OutBarNotifyParam& param) {
    // With no owner every code is answered 0, which declines a rename or a dragged move.
    return owner_ ? owner_(code, param) : 0;
}

int COutBarCtrl::AddFolder(const QString& caption, std::uint32_t data) {
    OutBarFolder folder;
    folder.caption = caption;
    folder.data = data;
    folders_.push_back(std::move(folder));
    InvalidateLayout();
    // The new folder's index is the last one. Since selFolder_ starts at 0, the first folder added
    // is the open one.
    return GetFolderCount() - 1;
}

void COutBarCtrl::RemoveFolder(int folder) {
    if (folder < 0 || folder >= GetFolderCount()) {
        return;
    }
    // Any open edit ends, because folder and item indices are about to shift.
    if (edit_) {
        edit_->Cancel();
    }
    folders_.erase(folders_.begin() + folder);
    InvalidateLayout();
    // Removing the open folder, or one before it, moves the selection back one. With 2 open,
    // removing 0 keeps the same folder, now at 1, while removing 2 opens folder 1. With 0 open and
    // removed, the old second folder opens, or selFolder_ stays -1 once none remain. Scrolling and
    // pressed state reset either way, and no folder-change notice is sent.
    if (selFolder_ >= folder) {
        selFolder_ -= 1;
        if (selFolder_ < 0 && !folders_.empty()) {
            selFolder_ = 0;
        }
        firstItem_ = 0;
        pressedItem_ = -1;
        hotItem_ = -1;
    }
    // Header indices have shifted, so the hovered header is forgotten.
    hotFolder_ = -1;
    update();
}

int COutBarCtrl::InsertItem(int folder, int position, const QString& label, int image,
                            std::uint32_t data) {
    if (folder < 0 || folder >= GetFolderCount()) {
        return -1;
    }
    auto& items = folders_[static_cast<size_t>(folder)].items;
    const int count = static_cast<int>(items.size());
    // An out-of-range position appends: with 3 items, position 7 or -1 becomes 3, which is also
    // the returned index.
    if (position < 0 || position > count) {
        position = count;
    }
    items.insert(items.begin() + position, OutBarItem{image, label, data});
    InvalidateLayout();
    if (folder == selFolder_) {
        CancelItemRename();
        // The pressed item keeps pointing at the same entry: with 2 pressed, inserting at 1 makes
        // it 3.
        if (pressedItem_ >= position) {
            ++pressedItem_;
        }
    }
    update();
    return position;
}

void COutBarCtrl::RemoveItem(int item) {
    // Works on the open folder only, since IsValidItem checks against it.
    if (!IsValidItem(item)) {
        return;
    }
    CancelItemRename();
    auto& items = folders_[static_cast<size_t>(selFolder_)].items;
    items.erase(items.begin() + item);
    InvalidateLayout();
    if (pressedItem_ == item) {
        pressedItem_ = -1;
    } else if (pressedItem_ > item) {
        --pressedItem_;
    }
    hotItem_ = -1;
    hotPressed_ = false;
    // The first visible item is clamped to the new last index. With 5 items scrolled to 4,
    // removing one makes it 3; an empty folder gives 0.
    firstItem_ = std::max(0, std::min(firstItem_, static_cast<int>(items.size()) - 1));
    update(GetInsideRect());
}

void COutBarCtrl::CancelItemRename() {
    // Its index would name another item once the indices move.
    if (edit_ && edit_->GetKind() == OutBarLabelEdit::kItemLabel) {
        edit_->Cancel();
    }
}

// Item indices here are those of the open folder.
bool COutBarCtrl::IsValidItem(int item) const {
    return item >= 0 && item < GetItemCount();
}

QString COutBarCtrl::GetItemText(int item) const {
    const OutBarItem* found = GetItem(item);
    return found ? found->label : QString();
}

int COutBarCtrl::GetItemCount() const {
    const OutBarFolder* folder = GetFolder(selFolder_);
    return folder ? static_cast<int>(folder->items.size()) : 0;
}

const OutBarFolder* COutBarCtrl::GetFolder(int folder) const {
    if (folder < 0 || folder >= GetFolderCount()) {
        return nullptr;
    }
    return &folders_[static_cast<size_t>(folder)];
}

const OutBarItem* COutBarCtrl::GetItem(int item) const {
    if (!IsValidItem(item)) {
        return nullptr;
    }
    return &folders_[static_cast<size_t>(selFolder_)].items[static_cast<size_t>(item)];
}

void COutBarCtrl::SetSelFolder(int folder) {
    if (folder < 0 || folder >= GetFolderCount()) {
        return;
    }
    // The animation runs, and blocks, before any state changes, so it renders both folders from
    // the unchanged model. Choosing the open folder again skips it, but still ends edits, resets
    // scrolling and notifies the owner.
    if (folder != selFolder_ && (flags_ & kAnimateFoldersFlag) && animationDelay_ >= 0) {
        AnimateFolderSwitch(selFolder_, folder);
    }
    if (edit_) {
        edit_->Cancel();
    }
    selFolder_ = folder;
    firstItem_ = 0;
    pressedItem_ = -1;
    hotItem_ = -1;
    hotPressed_ = false;
    OutBarNotifyParam param;
    param.index = folder;
    Notify(kNotifyFolderChange, param);
    update();
}

namespace {

// Puts `list` in the slot of `kind` (1 small, 2 large); returns what was
// there, or null without a change for any other kind.
CImageList* SwapImageList(CImageList*& small, CImageList*& large, CImageList* list, int kind) {
    CImageList** slot = kind == COutBarCtrl::kSmallImages   ? &small
                        : kind == COutBarCtrl::kLargeImages ? &large
                                                            : nullptr;
    if (slot == nullptr) {
        return nullptr;
    }
    return std::exchange(*slot, list);
}

}  // namespace

CImageList* COutBarCtrl::SetImageList(CImageList* list, int kind) {
    CImageList* previous = SwapImageList(smallImages_, largeImages_, list, kind);
    // An unknown kind returns null and changes no list, yet the layout is still rebuilt and the
    // bar repainted.
    InvalidateLayout();
    update();
    return previous;
}

CImageList* COutBarCtrl::SetFolderImageList(int folder, CImageList* list, int kind) {
    if (folder < 0 || folder >= GetFolderCount()) {
        return nullptr;
    }
    OutBarFolder& f = folders_[static_cast<size_t>(folder)];
    CImageList* previous = SwapImageList(f.smallImages, f.largeImages, list, kind);
    InvalidateLayout();
    update();
    return previous;
}

void COutBarCtrl::SetSmallIconView(bool on) {
    const std::uint32_t flags = on ? (flags_ | kSmallIconFlag) : (flags_ & ~kSmallIconFlag);
    // Scrolling resets even when the view does not change; the layout is rebuilt only on a real
    // change.
    firstItem_ = 0;
    if (flags != flags_) {
        flags_ = flags;
        InvalidateLayout();
        update(GetInsideRect());
    }
    update();
}

bool COutBarCtrl::OnCommand(int id) {
    if (id == kLargeIconCommand || id == kSmallIconCommand) {
        SetSmallIconView(id == kSmallIconCommand);
        return true;
    }
    // Other ids are reported as unhandled.
    return false;
}

bool COutBarCtrl::IsCommandChecked(int id) const {
    // Exactly one of the two commands shows checked at any time.
    return (id == kSmallIconCommand && IsSmallIconView()) ||
           (id == kLargeIconCommand && !IsSmallIconView());
}

void COutBarCtrl::LoadColors() {
    const QPalette& pal = palette();
    // Labels in the window colour on button shadow, the shadow moved as
    // little as it takes for the labels to stay readable; the dark edges of
    // the frames around icons moved off it in turn.
    textColor_ = pal.color(QPalette::Base);
    backgroundColor_ = WithContrast(pal.color(QPalette::Dark), textColor_, kReadableContrast);
    faceColor_ = pal.color(QPalette::Button);
    highlightColor_ = pal.color(QPalette::Light);
    shadowColor_ = pal.color(QPalette::Dark);
    darkShadowColor_ = pal.color(QPalette::Shadow);
    // This needs backgroundColor_ set first, so the order of these lines matters.
    itemDarkEdge_ = WithContrast(darkShadowColor_, backgroundColor_, kVisibleEdgeContrast);
}

void COutBarCtrl::changeEvent(QEvent* event) {
    // Colours depend only on the palette. Font and style changes alter sizes, so they need a new
    // layout.
    if (event->type() == QEvent::PaletteChange) {
        LoadColors();
        update();
    } else if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        InvalidateLayout();
        update();
    }
    QWidget::changeEvent(event);
}

long COutBarCtrl::OnLabelEdited(int kind, OutBarLabelEdit* edit) {
    OutBarNotifyParam param;
    param.index = edit->GetIndex();
    param.text = edit->GetText();
    if (kind == OutBarLabelEdit::kFolderCaption) {
        // The index is checked again because the model may have changed while the edit was open.
        // The text applies only when the owner answers non-zero.
        if (GetFolder(param.index) != nullptr && Notify(kNotifyFolderRenamed, param) != 0) {
            folders_[static_cast<size_t>(param.index)].caption = param.text;
            // A caption does not enter the item metrics, so only its header repaints.
            update(GetFolderRect(param.index));
        }
    } else if (kind == OutBarLabelEdit::kItemLabel) {
        if (IsValidItem(param.index) && Notify(kNotifyItemRenamed, param) != 0) {
            folders_[static_cast<size_t>(selFolder_)]
                .items[static_cast<size_t>(param.index)]
                .label = param.text;
            // Labels feed the measured item sizes, so the layout is invalidated.
            InvalidateLayout();
            update(GetInsideRect());
        }
    }
    return 0;
}

}  // namespace controls
