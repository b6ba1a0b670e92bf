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
      m_handCursor(Qt::PointingHandCursor),
      m_dragCursor(Qt::DragMoveCursor),
      m_noDropCursor(Qt::ForbiddenCursor) {
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // Every pixel comes from the back buffer; nothing to erase first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    LoadColors();
    InstallOutBarAccessibility();
}

COutBarCtrl::~COutBarCtrl() = default;

bool COutBarCtrl::Create(std::uint32_t style, const QRect& rect, QWidget* parent, int id,
                         std::uint32_t flags) {
    if (parent == nullptr) {
        return false;
    }
    setParent(parent);
    setGeometry(rect);
    m_nId = id;
    m_dwFlags = flags;
    setVisible((style & ws::kVisible) != 0);
    return true;
}

long COutBarCtrl::Notify(int code, const OutBarNotifyParam& param) {
    return m_owner ? m_owner(code, param) : 0;
}

int COutBarCtrl::AddFolder(const QString& caption, std::uint32_t data) {
    OutBarFolder folder;
    folder.caption = caption;
    folder.data = data;
    m_folders.push_back(std::move(folder));
    InvalidateLayout();
    return GetFolderCount() - 1;
}

void COutBarCtrl::RemoveFolder(int folder) {
    if (folder < 0 || folder >= GetFolderCount()) {
        return;
    }
    if (m_pEdit) {
        m_pEdit->Cancel();
    }
    m_folders.erase(m_folders.begin() + folder);
    InvalidateLayout();
    if (m_nSelFolder >= folder) {
        m_nSelFolder -= 1;
        if (m_nSelFolder < 0 && !m_folders.empty()) {
            m_nSelFolder = 0;
        }
        m_nFirstItem = 0;
        m_nPressedItem = -1;
        m_nHotItem = -1;
    }
    m_nHotFolder = -1;
    update();
}

int COutBarCtrl::InsertItem(int folder, int position, const QString& label, int image,
                            std::uint32_t data) {
    if (folder < 0 || folder >= GetFolderCount()) {
        return -1;
    }
    auto& items = m_folders[static_cast<size_t>(folder)].items;
    const int count = static_cast<int>(items.size());
    if (position < 0 || position > count) {
        position = count;
    }
    items.insert(items.begin() + position, OutBarItem{image, label, data});
    InvalidateLayout();
    if (folder == m_nSelFolder) {
        CancelItemRename();
        if (m_nPressedItem >= position) {
            ++m_nPressedItem;
        }
    }
    update();
    return position;
}

void COutBarCtrl::RemoveItem(int item) {
    if (!IsValidItem(item)) {
        return;
    }
    CancelItemRename();
    auto& items = m_folders[static_cast<size_t>(m_nSelFolder)].items;
    items.erase(items.begin() + item);
    InvalidateLayout();
    if (m_nPressedItem == item) {
        m_nPressedItem = -1;
    } else if (m_nPressedItem > item) {
        --m_nPressedItem;
    }
    m_nHotItem = -1;
    m_bHotPressed = false;
    m_nFirstItem = std::max(0, std::min(m_nFirstItem, static_cast<int>(items.size()) - 1));
    update(GetInsideRect());
}

void COutBarCtrl::CancelItemRename() {
    // Its index would name another item once the indices move.
    if (m_pEdit && m_pEdit->GetKind() == OutBarLabelEdit::kItemLabel) {
        m_pEdit->Cancel();
    }
}

bool COutBarCtrl::IsValidItem(int item) const {
    return item >= 0 && item < GetItemCount();
}

QString COutBarCtrl::GetItemText(int item) const {
    const OutBarItem* found = GetItem(item);
    return found ? found->label : QString();
}

int COutBarCtrl::GetItemCount() const {
    const OutBarFolder* folder = GetFolder(m_nSelFolder);
    return folder ? static_cast<int>(folder->items.size()) : 0;
}

const OutBarFolder* COutBarCtrl::GetFolder(int folder) const {
    if (folder < 0 || folder >= GetFolderCount()) {
        return nullptr;
    }
    return &m_folders[static_cast<size_t>(folder)];
}

const OutBarItem* COutBarCtrl::GetItem(int item) const {
    if (!IsValidItem(item)) {
        return nullptr;
    }
    return &m_folders[static_cast<size_t>(m_nSelFolder)].items[static_cast<size_t>(item)];
}

void COutBarCtrl::SetSelFolder(int folder) {
    if (folder < 0 || folder >= GetFolderCount()) {
        return;
    }
    if (folder != m_nSelFolder && (m_dwFlags & fAnimateFolders) && m_nAnimationDelay >= 0) {
        AnimateFolderSwitch(m_nSelFolder, folder);
    }
    if (m_pEdit) {
        m_pEdit->Cancel();
    }
    m_nSelFolder = folder;
    m_nFirstItem = 0;
    m_nPressedItem = -1;
    m_nHotItem = -1;
    m_bHotPressed = false;
    OutBarNotifyParam param;
    param.index = folder;
    Notify(OBN_FOLDERCHANGE, param);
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
    CImageList* previous = SwapImageList(m_pSmallImages, m_pLargeImages, list, kind);
    InvalidateLayout();
    update();
    return previous;
}

CImageList* COutBarCtrl::SetFolderImageList(int folder, CImageList* list, int kind) {
    if (folder < 0 || folder >= GetFolderCount()) {
        return nullptr;
    }
    OutBarFolder& f = m_folders[static_cast<size_t>(folder)];
    CImageList* previous = SwapImageList(f.smallImages, f.largeImages, list, kind);
    InvalidateLayout();
    update();
    return previous;
}

void COutBarCtrl::SetSmallIconView(bool on) {
    const std::uint32_t flags = on ? (m_dwFlags | fSmallIcon) : (m_dwFlags & ~fSmallIcon);
    m_nFirstItem = 0;
    if (flags != m_dwFlags) {
        m_dwFlags = flags;
        InvalidateLayout();
        update(GetInsideRect());
    }
    update();
}

bool COutBarCtrl::OnCommand(int id) {
    if (id == ID_LARGEICON || id == ID_SMALLICON) {
        SetSmallIconView(id == ID_SMALLICON);
        return true;
    }
    return false;
}

bool COutBarCtrl::IsCommandChecked(int id) const {
    return (id == ID_SMALLICON && IsSmallIconView()) || (id == ID_LARGEICON && !IsSmallIconView());
}

void COutBarCtrl::LoadColors() {
    const QPalette& pal = palette();
    // Labels in the window colour on button shadow, the shadow moved as
    // little as it takes for the labels to stay readable; the dark edges of
    // the frames around icons moved off it in turn.
    m_crText = pal.color(QPalette::Base);
    m_crBackground = WithContrast(pal.color(QPalette::Dark), m_crText, kReadableContrast);
    m_cr3dFace = pal.color(QPalette::Button);
    m_cr3dHilight = pal.color(QPalette::Light);
    m_cr3dShadow = pal.color(QPalette::Dark);
    m_cr3dDkShadow = pal.color(QPalette::Shadow);
    itemDarkEdge_ = WithContrast(m_cr3dDkShadow, m_crBackground, kVisibleEdgeContrast);
}

void COutBarCtrl::changeEvent(QEvent* event) {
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
        if (GetFolder(param.index) != nullptr && Notify(OBN_FOLDERRENAMED, param) != 0) {
            m_folders[static_cast<size_t>(param.index)].caption = param.text;
            update(GetFolderRect(param.index));
        }
    } else if (kind == OutBarLabelEdit::kItemLabel) {
        if (IsValidItem(param.index) && Notify(OBN_ITEMRENAMED, param) != 0) {
            m_folders[static_cast<size_t>(m_nSelFolder)]
                .items[static_cast<size_t>(param.index)]
                .label = param.text;
            InvalidateLayout();
            update(GetInsideRect());
        }
    }
    return 0;
}

}  // namespace controls
