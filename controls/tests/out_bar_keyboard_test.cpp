// The bar beyond the mouse buttons: the wheel, the keyboard and what
// accessibility tools see of it.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QTest>
#include <QWheelEvent>

#include "controls/out_bar_label_edit.h"
#include "controls/tests/out_bar_fixture.h"

namespace controls::test {
namespace {

// Builds a wheel event at the widget-local pos, with the matching global position and a vertical
// angle delta only. In Qt's units 120 is one notch, and a negative value scrolls down. sendEvent
// delivers it synchronously, so the bar has handled the event by the time Wheel returns.
void Wheel(QWidget* w, QPoint pos, int angle) {
    QWheelEvent event(pos, w->mapToGlobal(pos), QPoint(), QPoint(0, angle), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &event);
}

// With 8 large items in a 220-pixel bar, each full notch moves the first visible item by one.
// Partial deltas add up, so two -60s make one step. Large scrolls stop at the same ends as the
// scroll buttons.
TEST(OutBarWheel, OneItemPerNotchWithinTheScrollButtonsLimits) {
    OutBarHost h(0, QSize(120, 220));
    h.AddFolder("A", 8);
    h.Paint();
    const QPoint over = h.IconCenter(0);
    Wheel(h.bar, over, -120);
    EXPECT_EQ(h.bar->GetFirstVisibleItem(), 1);
    Wheel(h.bar, over, -60);  // half a notch: nothing yet
    EXPECT_EQ(h.bar->GetFirstVisibleItem(), 1);
    // The second half completes the notch: -60 plus -60 is -120, so the first visible item goes
    // from 1 to 2.
    Wheel(h.bar, over, -60);
    EXPECT_EQ(h.bar->GetFirstVisibleItem(), 2);
    // Far down: stops where the held down button stops, with the last item shown.
    Wheel(h.bar, over, -120 * 20);
    // GetVisibleRange fills first and last through its references. With 8 items, a last of 7 means
    // the final item is in view.
    int first = 0;
    int last = 0;
    h.bar->GetVisibleRange(first, last);
    EXPECT_EQ(last, 7);
    // Keeps the position where scrolling stopped, so the single notch back up can be checked as
    // bottom - 1.
    const int bottom = h.bar->GetFirstVisibleItem();
    h.Paint();
    EXPECT_FALSE(h.bar->IsDownScrollVisible());
    Wheel(h.bar, over, 120);
    EXPECT_EQ(h.bar->GetFirstVisibleItem(), bottom - 1);
    // The item now under the mouse is the hot one.
    int index = -1;
    // ASSERT rather than EXPECT, because index is only meaningful if the point really hits an
    // item.
    ASSERT_EQ(h.bar->HitTest(over, index), COutBarCtrl::kHitItem);
    EXPECT_EQ(h.bar->GetHotItem(), index);
    // Twenty notches up are more than 8 items can ever be scrolled, so the first visible item must
    // stop at 0.
    Wheel(h.bar, over, 120 * 20);
    EXPECT_EQ(h.bar->GetFirstVisibleItem(), 0);
}

// A bar with the keyboard focus: folders A (3 items, open), B (2) and C (none).
struct KeyHost : OutBarHost {
    // The tall default height of 400 leaves room for all of A's items. The host window is made
    // active and the bar focused, so focusWidget and the accessible focused state start out on the
    // bar.
    explicit KeyHost(std::uint32_t flags = 0, QSize size = QSize(120, 400))
        : OutBarHost(flags, size) {
        AddFolder("A", 3);
        AddFolder("B", 2);
        AddFolder("C", 0);
        bar->SetAnimationDelay(-1);
        QApplication::setActiveWindow(&host);
        bar->setFocus();
    }
    // Sends a press and release of each key to the bar, in the order given.
    void Keys(std::initializer_list<Qt::Key> keys) {
        for (Qt::Key key : keys) {
            QTest::keyClick(bar, key);
        }
    }
    // The focus mark as text: "A" for a header, "A/1" for an item.
    QString Mark() const {
        int index = -1;
        // GetFocusMark returns whether the mark is on a header or an item and sets index. An item
        // index counts within the open folder, which is why its caption comes from GetSelFolder. A
        // header index is a folder index. For example, the mark on the second item of open folder
        // A gives "A/1".
        const int kind = bar->GetFocusMark(index);
        const QString open = bar->GetFolder(bar->GetSelFolder())->caption;
        return kind == COutBarCtrl::kHitItem ? open + "/" + QString::number(index)
                                             : bar->GetFolder(index)->caption;
    }
};

// Up on the first header and Down on the last header leave the mark where it is. Only the open
// folder's items join the walk, so B's two items are skipped. Home and End jump to the first and
// last header.
TEST(OutBarKeys, MarkWalksHeadersAndItemsInTheirOrder) {
    KeyHost h;
    EXPECT_EQ(h.Mark(), "A");
    const struct {
        Qt::Key key;
        const char* mark;
    } steps[] = {{Qt::Key_Up, "A"},     {Qt::Key_Down, "A/0"}, {Qt::Key_Down, "A/1"},
                 {Qt::Key_Down, "A/2"}, {Qt::Key_Down, "B"},   {Qt::Key_Down, "C"},
                 {Qt::Key_Down, "C"},   {Qt::Key_Home, "A"},   {Qt::Key_End, "C"},
                 {Qt::Key_Up, "B"}};
    for (const auto& step : steps) {
        QTest::keyClick(h.bar, step.key);
        EXPECT_EQ(h.Mark(), step.mark) << "after key " << step.key;
    }
    EXPECT_TRUE(h.Seen().empty()) << "moving the mark clicks nothing";
}

// With kSelectItemFlag set, the mark goes from "A" through "A/0" to "A/1", and Return then clicks
// item 1. That sends exactly one kNotifyItemClick with index 1 and makes item 1 the pressed item.
TEST(OutBarKeys, EnterAndSpaceActAsAClick) {
    KeyHost h(COutBarCtrl::kSelectItemFlag);
    h.Keys({Qt::Key_Down, Qt::Key_Down, Qt::Key_Return});
    ASSERT_EQ(h.Seen().size(), 1u);
    EXPECT_EQ(h.Seen()[0].code, kNotifyItemClick);
    EXPECT_EQ(h.Seen()[0].param.index, 1);
    EXPECT_EQ(h.bar->GetPressedItem(), 1);
    // The header below opens with Space; the mark stays on it, items follow.
    h.Keys({Qt::Key_Down, Qt::Key_Down, Qt::Key_Space});
    EXPECT_EQ(h.bar->GetSelFolder(), 1);
    EXPECT_EQ(h.Seen().back().code, kNotifyFolderChange);
    EXPECT_EQ(h.Mark(), "B");
    h.Keys({Qt::Key_Down});
    EXPECT_EQ(h.Mark(), "B/0");
    // Enter of the number pad opens folder A.
    h.Keys({Qt::Key_Up, Qt::Key_Up});
    QTest::keyClick(h.bar, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(h.bar->GetSelFolder(), 0);
    // A click moves the mark too.
    QTest::mouseClick(h.bar, Qt::LeftButton, {}, h.IconCenter(2));
    EXPECT_EQ(h.Mark(), "A/2");
    EXPECT_EQ(QApplication::focusWidget(), h.bar);
}

// The mark starts on header A, so 8 Downs end on item 7. The bar has to scroll until that item's
// block fits inside the area, and 7 Ups must scroll back to the top.
TEST(OutBarKeys, MarkScrollsItsItemIntoView) {
    OutBarHost h(0, QSize(120, 220));
    h.AddFolder("A", 8);
    QApplication::setActiveWindow(&h.host);
    h.bar->setFocus();
    for (int k = 0; k < 8; ++k) {
        QTest::keyClick(h.bar, Qt::Key_Down);
    }
    const QRect area = h.bar->GetInsideRect();
    EXPECT_GT(h.bar->GetFirstVisibleItem(), 0);
    EXPECT_LE(h.bar->GetItemGeometry(7).block.bottom(), area.bottom());
    for (int k = 0; k < 7; ++k) {
        QTest::keyClick(h.bar, Qt::Key_Up);
    }
    EXPECT_EQ(h.bar->GetFirstVisibleItem(), 0);
}

TEST(OutBarKeys, F2RenamesOnlyWhenAllowedAndEscapeReturnsTheFocus) {
    KeyHost h;
    // Down puts the mark on item 0. While keyboard rename is off, F2 opens no editor.
    h.Keys({Qt::Key_Down, Qt::Key_F2});
    EXPECT_EQ(h.bar->GetLabelEdit(), nullptr);
    h.bar->SetKeyboardRename(true);
    h.Keys({Qt::Key_F2});
    OutBarLabelEdit* edit = h.bar->GetLabelEdit();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->GetKind(), OutBarLabelEdit::kItemLabel);
    EXPECT_EQ(edit->GetIndex(), 0);
    QTest::keyClicks(edit, "Pages");
    // Escape throws the typed text away: the item keeps its label "0", and the focus goes back to
    // the bar.
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_EQ(QApplication::focusWidget(), h.bar);
    EXPECT_EQ(h.bar->GetItemText(0), "0");
    // Up moves the mark to header A, so F2 now edits the folder caption. Return commits the new
    // caption.
    h.Keys({Qt::Key_Up, Qt::Key_F2});
    ASSERT_NE(h.bar->GetLabelEdit(), nullptr);
    EXPECT_EQ(h.bar->GetLabelEdit()->GetKind(), OutBarLabelEdit::kFolderCaption);
    QTest::keyClicks(h.bar->GetLabelEdit(), "Pages");
    QTest::keyClick(h.bar->GetLabelEdit(), Qt::Key_Return);
    EXPECT_EQ(h.bar->GetFolder(0)->caption, "Pages");
    EXPECT_EQ(QApplication::focusWidget(), h.bar);
}

TEST(OutBarKeys, TabLeavesTheBar) {
    KeyHost h;
    // Tab is not kept by the bar: the focus moves on to the fixture's next widget.
    QTest::keyClick(h.bar, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), h.next);
}

// The accessibility tree has the bar as a PageTabList, one PageTab per folder, and the items as
// ListItem children of their folder. The open folder is selected and expanded, closed ones are
// collapsed, and their items are reported invisible.
TEST(OutBarAccessibility, FoldersAndItemsWithNamesRolesAndStates) {
    KeyHost h(COutBarCtrl::kSelectItemFlag);
    QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(h.bar);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->role(), QAccessible::PageTabList);
    ASSERT_EQ(bar->childCount(), 3);
    QAccessibleInterface* a = bar->child(0);
    QAccessibleInterface* b = bar->child(1);
    EXPECT_EQ(a->text(QAccessible::Name), "A");
    EXPECT_EQ(a->role(), QAccessible::PageTab);
    EXPECT_EQ(a->parent(), bar);
    EXPECT_EQ(bar->indexOfChild(b), 1);
    EXPECT_TRUE(a->state().selected && a->state().expanded);
    EXPECT_TRUE(!b->state().selected && b->state().collapsed);
    ASSERT_EQ(a->childCount(), 3);
    QAccessibleInterface* item = a->child(1);
    EXPECT_EQ(item->text(QAccessible::Name), "1");
    EXPECT_EQ(item->role(), QAccessible::ListItem);
    EXPECT_EQ(item->parent(), a);
    EXPECT_EQ(a->indexOfChild(item), 1);
    // Accessible rects are in screen coordinates, so the bar's own rect is mapped to global
    // coordinates before comparing.
    const QRect global(h.bar->mapToGlobal(QPoint(0, 0)), h.bar->size());
    EXPECT_TRUE(global.contains(item->rect()));
    // childAt looks one level down only. From the bar the point finds folder a; from a, the same
    // point finds the item.
    EXPECT_EQ(bar->childAt(item->rect().center().x(), item->rect().center().y()), a);
    EXPECT_EQ(a->childAt(item->rect().center().x(), item->rect().center().y()), item);
    ASSERT_EQ(b->childCount(), 2);
    EXPECT_TRUE(b->child(0)->state().invisible) << "items of a closed folder do not show";

    // Pressing acts as a click.
    item->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_EQ(h.Seen().size(), 1u);
    EXPECT_EQ(h.Seen()[0].code, kNotifyItemClick);
    EXPECT_EQ(h.Seen()[0].param.index, 1);
    EXPECT_TRUE(item->state().selected);
    b->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(h.bar->GetSelFolder(), 1);
    EXPECT_FALSE(b->child(0)->state().invisible);
}

// focusChild follows the keyboard mark through items and headers alike. Once the focus leaves the
// bar, no child is focused.
TEST(OutBarAccessibility, TheFocusMarkIsTheFocusedChild) {
    KeyHost h;
    QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(h.bar);
    const struct {
        Qt::Key key;
        QString name;
        QAccessible::Role role;
    } steps[] = {{Qt::Key_Down, "0", QAccessible::ListItem},
                 {Qt::Key_Down, "1", QAccessible::ListItem},
                 {Qt::Key_End, "C", QAccessible::PageTab}};
    for (const auto& step : steps) {
        h.Keys({step.key});
        QAccessibleInterface* mark = bar->focusChild();
        ASSERT_NE(mark, nullptr);
        EXPECT_EQ(mark->text(QAccessible::Name), step.name);
        EXPECT_EQ(mark->role(), step.role);
        EXPECT_TRUE(mark->state().focused);
    }
    EXPECT_FALSE(bar->child(0)->state().focused);
    h.next->setFocus();
    EXPECT_EQ(bar->focusChild(), nullptr);
    EXPECT_FALSE(bar->child(2)->state().focused);
}

}  // namespace
}  // namespace controls::test
