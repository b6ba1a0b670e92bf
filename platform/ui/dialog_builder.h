#pragma once
#include <QHash>
#include <QWidget>
#include <vector>

#include "platform/ui/dialog_template.h"
#include "platform/ui/dialog_units.h"

namespace platform::ui {

// The object name of the control with this id ("control1009"), by which
// tests and tools find it as they find any widget.
QString ControlName(int id);

// The controls of a template, created on a parent widget and placed in
// pixels from their dialog units.
class BuiltDialog {
public:
    // Sets the parent's font and fixed client size from the template, and
    // the title when the parent is a window.
    BuiltDialog(QWidget* parent, const DialogTemplate& tmpl);

    const DialogUnits& Units() const { return units_; }

    // The control with this id; null when the template has none.
    QWidget* Control(int id) const { return byId_.value(id, nullptr); }
    template <typename T>
    T* As(int id) const {
        return qobject_cast<T*>(Control(id));
    }
    // Every control in template order, those without an id included.
    const std::vector<QWidget*>& All() const { return all_; }

private:
    DialogUnits units_;
    QHash<int, QWidget*> byId_;
    std::vector<QWidget*> all_;
};

}  // namespace platform::ui
