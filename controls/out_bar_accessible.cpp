/*
 * Presents a COutBarCtrl to accessibility tools as a tree. The bar's OutBarAccessible has the
 * folder headers as children, and each header has its folder's items as children. Each part is an
 * OutBarPartAccessible that OutBarAccessible::Part makes on demand, registers with QAccessible and
 * caches. A part keeps only a guarded pointer to the bar and two indices, and it reads the model
 * again on every query.
 */
#include "controls/out_bar_accessible.h"

#include <QPointer>
#include <QWindow>

#include "controls/out_bar_ctrl.h"

namespace controls {

// A folder header (item -1) or an item of a folder.
class OutBarPartAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    // Indices are kept, not pointers into the model. After folders or items are inserted or
    // removed, the same part names whatever now sits at that position.
    OutBarPartAccessible(COutBarCtrl* bar, int folder, int item)
        : bar_(bar), folder_(folder), item_(item) {}

    bool isValid() const override {
        // Items of closed folders stay valid. A part turns invalid when the bar is gone or either
        // index is out of range.
        return Folder() != nullptr && (item_ < 0 || Item() != nullptr);
    }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return bar_ ? bar_->window()->windowHandle() : nullptr; }

    QAccessibleInterface* parent() const override {
        if (!bar_) {
            return nullptr;
        }
        QAccessibleInterface* barInterface = QAccessible::queryAccessibleInterface(bar_);
        // An item's parent comes from the bar's cache, so it is the same pointer as the header
        // part. The pointer comparisons in focusChild and state rely on this.
        return item_ < 0 ? barInterface : BarInterface()->Part(folder_, -1);
    }
    QAccessibleInterface* child(int index) const override {
        const OutBarFolder* f = Folder();
        // Only a header has children: one per item of its folder, whether that folder is open or
        // not.
        if (item_ >= 0 || f == nullptr || index < 0 || index >= static_cast<int>(f->items.size())) {
            return nullptr;
        }
        return BarInterface()->Part(folder_, index);
    }
    int childCount() const override {
        const OutBarFolder* f = Folder();
        return item_ < 0 && f != nullptr ? static_cast<int>(f->items.size()) : 0;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        const auto* part = dynamic_cast<const OutBarPartAccessible*>(child);
        return part != nullptr && item_ < 0 && part->folder_ == folder_ ? part->item_ : -1;
    }
    // x and y are screen co-ordinates, as rect() is global. Items of a closed folder, or items
    // scrolled out of view, have empty rectangles and never match.
    QAccessibleInterface* childAt(int x, int y) const override {
        for (int k = 0; k < childCount(); ++k) {
            QAccessibleInterface* item = child(k);
            if (item->rect().contains(x, y)) {
                return item;
            }
        }
        return nullptr;
    }
    QAccessibleInterface* focusChild() const override {
        QAccessibleInterface* focus = BarInterface() ? BarInterface()->focusChild() : nullptr;
        return focus != nullptr && focus->parent() == this ? focus : nullptr;
    }

    QString text(QAccessible::Text t) const override {
        if (t != QAccessible::Name || !isValid()) {
            return {};
        }
        return item_ < 0 ? Folder()->caption : Item()->label;
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override {
        if (!isValid()) {
            return {};
        }
        QRect local;
        // Example: an icon at (10,40) sized 32x32 and a label at (5,74) sized 42x14 join to (5,40)
        // sized 42x48, which is then cut to the item area.
        if (item_ < 0) {
            local = bar_->GetFolderRect(folder_);
        } else if (folder_ == bar_->GetSelFolder()) {
            const OutBarItemGeometry g = bar_->GetItemGeometry(item_);
            local = (g.icon | g.label) & bar_->GetInsideRect();
        }
        return local.isEmpty() ? QRect() : QRect(bar_->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override {
        return item_ < 0 ? QAccessible::PageTab : QAccessible::ListItem;
    }
    QAccessible::State state() const override {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        s.focusable = true;
        s.selectable = true;
        QAccessibleInterface* focus = BarInterface()->focusChild();
        s.focused = focus == this;
        const bool open = folder_ == bar_->GetSelFolder();
        if (item_ < 0) {
            s.selected = open;
            s.expandable = true;
            s.expanded = open;
            s.collapsed = !open;
        } else {
            // Items of a closed folder are invisible. Items of the open folder that are scrolled
            // out are offscreen. An item shows selected only under kSelectItemFlag, when it is the
            // pressed item.
            s.invisible = !open;
            s.offscreen = !open || rect().isEmpty();
            s.selected = open && (bar_->GetFlags() & COutBarCtrl::kSelectItemFlag) &&
                         bar_->GetPressedItem() == item_;
        }
        return s;
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
    // Pressing a header opens its folder, which may animate and notifies the owner. Pressing an
    // item acts as a click only while its folder is open.
    void doAction(const QString& name) override {
        if (name != pressAction() || !isValid()) {
            return;
        }
        if (item_ < 0) {
            bar_->SetSelFolder(folder_);
        } else if (folder_ == bar_->GetSelFolder()) {
            bar_->ItemClicked(item_);
        }
    }

private:
    const OutBarFolder* Folder() const { return bar_ ? bar_->GetFolder(folder_) : nullptr; }
    const OutBarItem* Item() const {
        const OutBarFolder* f = Folder();
        return f != nullptr && item_ >= 0 && item_ < static_cast<int>(f->items.size())
                   ? &f->items[static_cast<size_t>(item_)]
                   : nullptr;
    }
    OutBarAccessible* BarInterface() const {
        return bar_ ? static_cast<OutBarAccessible*>(QAccessible::queryAccessibleInterface(bar_))
                    : nullptr;
    }

    // Guarded pointer: once the bar is deleted, every query sees null and answers empty or
    // invalid.
    QPointer<COutBarCtrl> bar_;
    int folder_;
    int item_;
};

namespace {

// Answers only a request for the COutBarCtrl class name made on a COutBarCtrl. Everything else
// returns null.
QAccessibleInterface* Factory(const QString& className, QObject* object) {
    auto* bar = qobject_cast<COutBarCtrl*>(object);
    if (bar == nullptr || className != QLatin1String(COutBarCtrl::staticMetaObject.className())) {
        return nullptr;
    }
    return new OutBarAccessible(bar);
}

}  // namespace

void InstallOutBarAccessibility() {
    // The static's initialiser runs once, so each bar's constructor may call this and the factory
    // is still installed a single time.
    static const bool installed = [] {
        QAccessible::installFactory(Factory);
        return true;
    }();
    (void)installed;
}

void NotifyAccessibleFocus(COutBarCtrl* bar) {
    // Skipped when no tool listens or the bar lacks focus. The event names the cached part of the
    // focus mark.
    if (!QAccessible::isActive() || !bar->hasFocus()) {
        return;
    }
    if (QAccessibleInterface* focus = QAccessible::queryAccessibleInterface(bar)->focusChild()) {
        QAccessibleEvent event(focus, QAccessible::Focus);
        QAccessible::updateAccessibility(&event);
    }
}

OutBarAccessible::OutBarAccessible(COutBarCtrl* bar)
    : QAccessibleWidget(bar, QAccessible::PageTabList) {}

OutBarAccessible::~OutBarAccessible() {
    for (const auto& [key, id] : parts_) {
        QAccessible::deleteAccessibleInterface(id);
    }
}

COutBarCtrl* OutBarAccessible::Bar() const {
    return static_cast<COutBarCtrl*>(widget());
}

QAccessibleInterface* OutBarAccessible::Part(int folder, int item) const {
    const auto key = std::make_pair(folder, item);
    const auto found = parts_.find(key);
    if (found != parts_.end()) {
        return QAccessible::accessibleInterface(found->second);
    }
    // Indices are not checked here. A part for an out-of-range pair is still made and cached, and
    // it reports itself invalid.
    auto* part = new OutBarPartAccessible(Bar(), folder, item);
    parts_[key] = QAccessible::registerAccessibleInterface(part);
    return part;
}

// The bar's children are the headers only; items sit one level down, under their header.
int OutBarAccessible::childCount() const {
    return Bar()->GetFolderCount();
}

QAccessibleInterface* OutBarAccessible::child(int index) const {
    return index >= 0 && index < childCount() ? Part(index, -1) : nullptr;
}

int OutBarAccessible::indexOfChild(const QAccessibleInterface* child) const {
    for (int f = 0; f < childCount(); ++f) {
        if (Part(f, -1) == child) {
            return f;
        }
    }
    return -1;
}

QAccessibleInterface* OutBarAccessible::childAt(int x, int y) const {
    const QPoint local = Bar()->mapFromGlobal(QPoint(x, y));
    int index = -1;
    const int kind = Bar()->HitTest(local, index);
    if (kind == COutBarCtrl::kHitFolder) {
        return Part(index, -1);
    }
    // A point in the item area that is not on a header gives the open folder's header. The
    // header's own childAt then reaches the item.
    return Bar()->GetInsideRect().contains(local) ? Part(Bar()->GetSelFolder(), -1) : nullptr;
}

QAccessibleInterface* OutBarAccessible::focusChild() const {
    if (!Bar()->hasFocus()) {
        return nullptr;
    }
    int index = -1;
    // An item mark's index is within the open folder, and a header mark carries the folder index.
    // Any other kind gives no focus child.
    const int kind = Bar()->GetFocusMark(index);
    if (kind == COutBarCtrl::kHitItem) {
        return Part(Bar()->GetSelFolder(), index);
    }
    return kind == COutBarCtrl::kHitFolder ? Part(index, -1) : nullptr;
}

}  // namespace controls
