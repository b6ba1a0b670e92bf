// The bar under the mouse and keyboard: hover, clicks, drags, header presses,
// held scroll buttons and renaming in place.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>

#include "controls/out_bar_label_edit.h"
#include "controls/tests/out_bar_fixture.h"

namespace controls::test {
namespace {

// Only moves carry no button; the caller chooses which buttons count as held.
void Mouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButtons held) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, pos, w->mapToGlobal(pos), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}
// A left press with the left button held.
void Press(QWidget* w, QPoint pos) {
    Mouse(w, QEvent::MouseButtonPress, pos, Qt::LeftButton);
}
// A move that drags with the left button, unless held is false.
void Move(QWidget* w, QPoint pos, bool held = true) {
    Mouse(w, QEvent::MouseMove, pos, held ? Qt::LeftButton : Qt::NoButton);
}
// A left release with nothing held afterwards.
void Release(QWidget* w, QPoint pos) {
    Mouse(w, QEvent::MouseButtonRelease, pos, Qt::NoButton);
}

// A bar whose timers the test ticks itself, so that nothing waits for them.
class TickingBar : public COutBarCtrl {
public:
    using COutBarCtrl::IsTimerActive;
    using COutBarCtrl::OnTimer;
};

// Valid only for a bar created as TickingBar, as the hover and scroll tests do. It exposes the
// protected timer members, so the test can check and fire the timers itself.
TickingBar& Ticking(const OutBarHost& h) {
    return static_cast<TickingBar&>(*h.bar);
}

// Reduces notifications to their codes, for comparing a whole sequence at once.
std::vector<int> Codes(const std::vector<Notification>& seen) {
    std::vector<int> codes;
    for (const auto& n : seen) {
        codes.push_back(n.code);
    }
    return codes;
}

// The bar is 400 pixels high, so all three items fit and have icons to click.
TEST(OutBarClick, ClickOnAnItemNotifiesItsIndex) {
    OutBarHost h(0, QSize(120, 400));
    h.AddFolder("A", 3);
    Press(h.bar, h.IconCenter(2));
    Release(h.bar, h.IconCenter(2));
    ASSERT_EQ(Codes(h.Seen()), std::vector<int>{kNotifyItemClick});
    EXPECT_EQ(h.Seen()[0].param.index, 2);
    // The clicked item remains the pressed item after release.
    EXPECT_EQ(h.bar->GetPressedItem(), 2);
}

// A press on one item and a release on another give no click and no reorder, since without the
// drag flag no drag starts.
TEST(OutBarClick, ReleaseOnAnotherItemDoesNothing) {
    OutBarHost h(0, QSize(120, 400));
    h.AddFolder("A", 3);
    const QRect area = h.bar->GetInsideRect();
    Press(h.bar, h.IconCenter(0));
    Move(h.bar,
         QPoint(area.left() + 2, h.IconCenter(0).y()));  // off any item: no drag without 0x80
    Move(h.bar, h.IconCenter(1));
    Release(h.bar, h.IconCenter(1));
    EXPECT_TRUE(h.Seen().empty());
    EXPECT_EQ(h.Labels(), (std::vector<QString>{"0", "1", "2"}));
    EXPECT_FALSE(h.bar->IsDragging());
}

// Moving without buttons makes item 1 hot and notifies. Pressing it switches it to its pressed
// look, which is sent as another hot-item notification, and the release leaves no hot item.
TEST(OutBarClick, HotItemFollowsThePressedLook) {
    OutBarHost h(0, QSize(120, 400));
    h.AddFolder("A", 3);
    Move(h.bar, h.IconCenter(1), false);
    EXPECT_EQ(h.bar->GetHotItem(), 1);
    ASSERT_FALSE(h.seen.empty());
    EXPECT_EQ(h.seen.back().code, kNotifyHotItem);
    EXPECT_EQ(h.seen.back().param.index, 1);
    const size_t before = h.seen.size();
    Press(h.bar, h.IconCenter(1));  // same item, now in its pressed look: notified again
    EXPECT_EQ(h.seen.size(), before + 1);
    Release(h.bar, h.IconCenter(1));
    EXPECT_EQ(h.bar->GetHotItem(), -1);
}

// Source and target indices, the owner's answer, and the labels expected after the drop.
struct DragCase {
    int source;
    int target;  // an item index, or 4 for below the last item
    long answer;
    std::vector<QString> order;
};

class OutBarDrag : public ::testing::TestWithParam<DragCase> {};

// Presses on the source, moves sideways off the item to start the drag, then moves to the drop
// point and releases.
TEST_P(OutBarDrag, DropMovesTheItemWhenTheOwnerAgrees) {
    const DragCase c = GetParam();
    OutBarHost h(COutBarCtrl::kDragItemsFlag, QSize(120, 420));
    h.AddFolder("A", 4);
    h.answer = c.answer;
    const QRect area = h.bar->GetInsideRect();
    const auto last = h.bar->GetItemGeometry(3).block;
    // The drop point for target 4 lies 15 pixels under the last block, so the bar needs more room
    // than that below it.
    ASSERT_LT(last.bottom() + 20, area.bottom()) << "the bar must show all four items";
    const QPoint drop =
        c.target < 4 ? h.IconCenter(c.target) : QPoint(area.center().x(), last.bottom() + 15);
    Press(h.bar, h.IconCenter(c.source));
    Move(h.bar, QPoint(area.left() + 2, h.IconCenter(c.source).y()));
    EXPECT_TRUE(h.bar->IsDragging());
    Move(h.bar, drop);
    EXPECT_EQ(h.bar->GetDropTarget(), c.target);
    Release(h.bar, drop);
    // The owner is told about the drag whatever its answer; only a non-zero answer moves the item.
    ASSERT_EQ(Codes(h.Seen()), std::vector<int>{kNotifyDragItem});
    EXPECT_EQ(h.Seen()[0].param.drop.folder, 0);
    EXPECT_EQ(h.Seen()[0].param.drop.item, c.source);
    EXPECT_EQ(h.Labels(), c.order);
    EXPECT_FALSE(h.bar->IsDragging());
}

// The item goes before its target: moving "0" onto "3" gives 1, 2, 0, 3, and "3" onto "0" gives 3,
// 0, 1, 2. Target 4 means the end, and answer 0 leaves the order alone.
INSTANTIATE_TEST_SUITE_P(Cases, OutBarDrag,
                         ::testing::Values(DragCase{0, 3, 1, {"1", "2", "0", "3"}},
                                           DragCase{3, 0, 1, {"3", "0", "1", "2"}},
                                           DragCase{0, 3, 0, {"0", "1", "2", "3"}},
                                           DragCase{1, 4, 1, {"0", "2", "3", "1"}}));

// A drop on a folder header has no target item, and a release on the dragged item itself moves
// nothing; neither sends a notification.
TEST(OutBarDrag, DropOnTheSourceOrOutsideMovesNothing) {
    OutBarHost h(COutBarCtrl::kDragItemsFlag, QSize(120, 420));
    h.AddFolder("A", 4);
    h.AddFolder("B", 0);
    const QRect area = h.bar->GetInsideRect();
    Press(h.bar, h.IconCenter(1));
    Move(h.bar, QPoint(area.left() + 2, h.IconCenter(1).y()));
    Move(h.bar, h.bar->GetFolderRect(1).center());
    EXPECT_EQ(h.bar->GetDropTarget(), -1);
    Release(h.bar, h.bar->GetFolderRect(1).center());
    Press(h.bar, h.IconCenter(2));
    Move(h.bar, QPoint(area.left() + 2, h.IconCenter(2).y()));
    Release(h.bar, h.IconCenter(2));
    EXPECT_TRUE(h.Seen().empty());
    EXPECT_EQ(h.Labels(), (std::vector<QString>{"0", "1", "2", "3"}));
}

// Pressing one header and releasing on another opens the one under the release and notifies its
// index.
TEST(OutBarFolders, HeaderUnderTheReleaseDecides) {
    OutBarHost h(0);
    h.AddFolder("A", 1);
    h.AddFolder("B", 1);
    h.AddFolder("C", 1);
    const QPoint second = h.bar->GetFolderRect(1).center();
    const QPoint third = h.bar->GetFolderRect(2).center();
    Press(h.bar, third);
    Move(h.bar, second);
    Release(h.bar, second);
    EXPECT_EQ(h.bar->GetSelFolder(), 1);
    ASSERT_EQ(Codes(h.Seen()), std::vector<int>{kNotifyFolderChange});
    EXPECT_EQ(h.Seen()[0].param.index, 1);
    // Released on the open folder's header: nothing opens.
    const QPoint open = h.bar->GetFolderRect(1).center();
    Press(h.bar, h.bar->GetFolderRect(0).center());
    Release(h.bar, open);
    EXPECT_EQ(h.bar->GetSelFolder(), 1);
    EXPECT_EQ(h.Seen().size(), 1u);
}

// The hover timer starts once something is hot and keeps the highlight while the mouse is inside.
// After a Leave, the next tick clears the hot item, notifies -1 and stops the timer.
TEST(OutBarHover, PollingClearsTheHighlightOnceTheMouseLeaves) {
    OutBarHost h(0, QSize(120, 300), std::make_unique<TickingBar>());
    h.AddFolder("A", 2);
    h.AddFolder("B", 0);
    Move(h.bar, h.bar->GetFolderRect(1).center(), false);
    EXPECT_EQ(h.bar->GetHotFolder(), 1);
    // Only headers show the pointing-hand cursor; over an item it changes back.
    EXPECT_EQ(h.bar->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_TRUE(Ticking(h).IsTimerActive(COutBarCtrl::kHoverTimer));
    Move(h.bar, h.IconCenter(0), false);
    EXPECT_EQ(h.bar->GetHotFolder(), -1);
    EXPECT_EQ(h.bar->GetHotItem(), 0);
    EXPECT_NE(h.bar->cursor().shape(), Qt::PointingHandCursor);
    Ticking(h).OnTimer(COutBarCtrl::kHoverTimer);  // still inside
    EXPECT_EQ(h.bar->GetHotItem(), 0);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(h.bar, &leave);
    Ticking(h).OnTimer(COutBarCtrl::kHoverTimer);
    EXPECT_EQ(h.bar->GetHotItem(), -1);
    EXPECT_FALSE(Ticking(h).IsTimerActive(COutBarCtrl::kHoverTimer));
    EXPECT_EQ(h.seen.back().code, kNotifyHotItem);
    EXPECT_EQ(h.seen.back().param.index, -1);
}

// With the select flag, a click selects item 1. Hovering the selected item afterwards makes it hot
// neither in state nor by notification.
TEST(OutBarHover, SelectedItemIsNeverHot) {
    OutBarHost h(COutBarCtrl::kSelectItemFlag);
    h.AddFolder("A", 2);
    Press(h.bar, h.IconCenter(1));
    Release(h.bar, h.IconCenter(1));
    h.seen.clear();
    Move(h.bar, h.IconCenter(1), false);
    EXPECT_EQ(h.bar->GetHotItem(), -1);
    EXPECT_TRUE(h.seen.empty());
}

// The bar is 220 pixels high with eight items, so the down scroll button is shown.
TEST(OutBarScroll, HeldDownButtonStepsUntilTheLastItemFits) {
    OutBarHost h(0, QSize(120, 220), std::make_unique<TickingBar>());
    h.AddFolder("A", 8);
    h.Paint();
    ASSERT_TRUE(h.bar->IsDownScrollVisible());
    const QPoint button = h.bar->GetDownScrollRect().center();
    Press(h.bar, button);
    EXPECT_TRUE(Ticking(h).IsTimerActive(COutBarCtrl::kScrollTimer));
    int steps = 0;
    // Capped at 20 ticks, so a timer that never stops fails the test instead of looping forever.
    while (Ticking(h).IsTimerActive(COutBarCtrl::kScrollTimer) && steps < 20) {
        const int first = h.bar->GetFirstVisibleItem();
        Ticking(h).OnTimer(COutBarCtrl::kScrollTimer);
        // Every tick that leaves the timer running must have advanced the first visible item by
        // exactly one; the tick that stops the timer is not checked.
        if (Ticking(h).IsTimerActive(COutBarCtrl::kScrollTimer)) {
            EXPECT_EQ(h.bar->GetFirstVisibleItem(), first + 1);
        }
        ++steps;
    }
    EXPECT_FALSE(Ticking(h).IsTimerActive(COutBarCtrl::kScrollTimer));
    int first = 0;
    int last = 0;
    // Scrolling stops with item 7, the last, in view.
    h.bar->GetVisibleRange(first, last);
    EXPECT_EQ(last, 7);
    // One step back would make the last item no longer fit.
    EXPECT_GT(h.bar->GetFirstVisibleItem(), 0);
    // After the release and a repaint, the down button is hidden and the up button is shown.
    Release(h.bar, button);
    h.Paint();
    EXPECT_FALSE(h.bar->IsDownScrollVisible());
    EXPECT_TRUE(h.bar->IsUpScrollVisible());

    // The up button steps back one item per tick while the mouse stays on it,
    // and not while it is off the button.
    const int top = h.bar->GetFirstVisibleItem();
    const QPoint up = h.bar->GetUpScrollRect().center();
    Press(h.bar, up);
    Ticking(h).OnTimer(COutBarCtrl::kScrollTimer);
    EXPECT_EQ(h.bar->GetFirstVisibleItem(), top - 1);
    Move(h.bar, h.bar->GetInsideRect().center());
    Ticking(h).OnTimer(COutBarCtrl::kScrollTimer);
    EXPECT_EQ(h.bar->GetFirstVisibleItem(), top - 1);
    Move(h.bar, up);
    Release(h.bar, up);  // released over it: one more
    EXPECT_EQ(h.bar->GetFirstVisibleItem(), top - 2);
    EXPECT_FALSE(Ticking(h).IsTimerActive(COutBarCtrl::kScrollTimer));
}

// Each case gives the label kind, the text typed, the ending key, the owner's answer, whether a
// rename notification is expected, and the text left afterwards.
struct RenameCase {
    int kind;  // OutBarLabelEdit::kFolderCaption or kItemLabel
    QString typed;
    int key;  // Qt::Key_Return, Qt::Key_Escape or 0 for a focus change
    long answer;
    bool notified;
    QString result;
};

class OutBarRename : public ::testing::TestWithParam<RenameCase> {};

TEST_P(OutBarRename, EndsAsTheKeyAndTheOwnerSay) {
    const RenameCase c = GetParam();
    OutBarHost h(0);
    h.AddFolder("Folder", 3);
    // The host is made the active window so the edit can hold keyboard focus and the focus-change
    // case can end it.
    QApplication::setActiveWindow(&h.host);
    h.answer = c.answer;
    const bool folder = c.kind == OutBarLabelEdit::kFolderCaption;
    if (folder) {
        h.bar->StartFolderRename(0);
    } else {
        h.bar->StartItemRename(1);
    }
    OutBarLabelEdit* edit = h.bar->GetLabelEdit();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->toPlainText(), folder ? "Folder" : "1");
    edit->selectAll();
    QTest::keyClicks(edit, c.typed);
    // Typing nothing would leave the selected old text in place, so the edit is cleared for the
    // empty cases.
    if (c.typed.isEmpty()) {
        edit->clear();
    }
    if (c.key != 0) {
        QTest::keyClick(edit, static_cast<Qt::Key>(c.key));
    } else {
        ASSERT_TRUE(edit->hasFocus());
        h.bar->setFocus();
    }
    // The edit is deleted later, so pending deferred deletions are run before checking that it is
    // gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(h.bar->GetLabelEdit(), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), h.bar) << "the focus returns to the bar";
    const auto seen = h.Seen();
    if (c.notified) {
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].code, folder ? kNotifyFolderRenamed : kNotifyItemRenamed);
        EXPECT_EQ(seen[0].param.index, folder ? 0 : 1);
        EXPECT_EQ(seen[0].param.text, c.typed);
    } else {
        EXPECT_TRUE(seen.empty());
    }
    EXPECT_EQ(folder ? h.bar->GetFolder(0)->caption : h.bar->GetItemText(1), c.result);
}

constexpr int kFolder = OutBarLabelEdit::kFolderCaption;
constexpr int kItem = OutBarLabelEdit::kItemLabel;

// Return and a focus change send the typed text, and an owner answer of zero keeps the old text;
// Escape and empty text send nothing and keep it.
INSTANTIATE_TEST_SUITE_P(
    Cases, OutBarRename,
    ::testing::Values(RenameCase{kItem, "Pages", Qt::Key_Return, 1, true, "Pages"},
                      RenameCase{kItem, "Pages", Qt::Key_Return, 0, true, "1"},
                      RenameCase{kItem, "Pages", Qt::Key_Escape, 1, false, "1"},
                      RenameCase{kItem, "", Qt::Key_Return, 1, false, "1"},
                      RenameCase{kItem, "Lost", 0, 1, true, "Lost"},
                      RenameCase{kFolder, "Tools", Qt::Key_Return, 1, true, "Tools"},
                      RenameCase{kFolder, "", Qt::Key_Return, 1, false, "Folder"},
                      RenameCase{kFolder, "Tools", Qt::Key_Escape, 1, false, "Folder"}));

TEST(OutBarRename, RightClickMenuKeepsTheEditOpen) {
    OutBarHost h(0);
    h.AddFolder("Folder", 3);
    QApplication::setActiveWindow(&h.host);
    h.bar->StartItemRename(1);
    // A QPointer becomes null if the edit is deleted, so the checks after the menu show whether
    // the edit survived.
    QPointer<OutBarLabelEdit> edit = h.bar->GetLabelEdit();
    ASSERT_NE(edit, nullptr);
    QTest::keyClicks(edit, "Pages");
    // A real right-click, through the window, opens the edit's own menu.
    QTest::mouseClick(h.host.windowHandle(), Qt::RightButton, {},
                      edit->mapTo(&h.host, edit->rect().center()));
    // The edit's context menu is now the active popup.
    QWidget* menu = QApplication::activePopupWidget();
    ASSERT_NE(menu, nullptr);
    QCoreApplication::processEvents();
    EXPECT_TRUE(edit && edit->isVisible()) << "the menu's focus change ended the edit";
    // Closing the menu and running deferred deletions must still leave the same edit open with
    // nothing sent; Return then sends the typed text.
    menu->close();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(edit && h.bar->GetLabelEdit() == edit);
    EXPECT_TRUE(h.Seen().empty());
    QTest::keyClick(edit, Qt::Key_Return);
    ASSERT_EQ(h.Seen().size(), 1u);
    EXPECT_EQ(h.Seen()[0].param.text, "Pages");
}

// Removing an item or inserting one while an item label is being edited ends the edit without
// sending a rename; the insert leaves new, 1, 2.
TEST(OutBarRename, ChangedItemsEndTheItemEditUnsent) {
    OutBarHost h(0);
    h.AddFolder("Folder", 3);
    h.bar->StartItemRename(2);
    h.bar->RemoveItem(0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(h.bar->GetLabelEdit(), nullptr);
    h.bar->StartItemRename(1);
    h.bar->InsertItem(0, 0, "new", 0, 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(h.bar->GetLabelEdit(), nullptr);
    EXPECT_TRUE(h.Seen().empty());
    EXPECT_EQ(h.Labels(), (std::vector<QString>{"new", "1", "2"}));
}

// With small icons, the edit widens as text is typed, but its right edge stays inside the bar.
TEST(OutBarRename, SmallItemEditGrowsWithItsText) {
    OutBarHost h(COutBarCtrl::kSmallIconFlag);
    h.AddFolder("Folder", 2);
    h.bar->StartItemRename(0);
    OutBarLabelEdit* edit = h.bar->GetLabelEdit();
    ASSERT_NE(edit, nullptr);
    const int before = edit->width();
    QTest::keyClicks(edit, "a much longer label");
    EXPECT_GT(edit->width(), before);
    EXPECT_LE(edit->geometry().right(), h.bar->width() - 1);
    // Escape ends the edit without a rename.
    QTest::keyClick(edit, Qt::Key_Escape);
}

}  // namespace
}  // namespace controls::test
