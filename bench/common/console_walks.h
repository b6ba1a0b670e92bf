#pragma once
// A console's walks as the benchmarks time them: a button is clicked, and
// the walk it starts has ended once the console's tree hand-off says so.
#include <QEventLoop>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <chrono>

#include "manager/kestrin_manager_dlg.h"
#include "manager/tree_updates.h"
#include "platform/ui/dialog_builder.h"
#include "resources/manager/dialog_templates.h"

class ConsoleWalks {
public:
    explicit ConsoleWalks(manager::CKestrinManagerDlg& console)
        : console_(console), updates_(console.findChild<manager::TreeUpdates*>()) {}

    // Clicks the button with this id and waits for the end of the walk it
    // starts; false when none ends within a minute.
    bool Click(int buttonId) {
        QEventLoop loop;
        QObject::connect(updates_, &manager::TreeUpdates::WalkEnded, &loop, &QEventLoop::quit);
        QTimer::singleShot(std::chrono::minutes(1), &loop, [&loop] { loop.exit(1); });
        Control<QPushButton>(buttonId)->click();
        return loop.exec() == 0;
    }

    // The tree is the heavy key's: two modules of 512 connections each.
    bool ShowsHeavyKey() const {
        const QTreeWidgetItem* root = Control<QTreeWidget>(manager::kTree)->topLevelItem(0);
        return root && root->childCount() == 2 && root->child(0)->childCount() == 3 + 512 &&
               root->child(1)->childCount() == 3 + 512;
    }

private:
    template <typename T>
    T* Control(int id) const {
        return console_.findChild<T*>(platform::ui::ControlName(id));
    }

    manager::CKestrinManagerDlg& console_;
    manager::TreeUpdates* updates_;
};
