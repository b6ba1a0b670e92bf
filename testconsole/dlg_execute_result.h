#pragma once
// Dlg_ExecuteResult: the output of one run of a program file, as hexadecimal
// text, with its length, and the same bytes 16 a row with their offsets and
// as text, to copy or save. It can be resized.
#include <QDialog>
#include <QString>
#include <cstdint>

#include "platform/ui/dialog_builder.h"
#include "testconsole/dialog_stretch.h"

namespace testconsole {

class Dlg_ExecuteResult : public QDialog {
    Q_OBJECT
public:
    explicit Dlg_ExecuteResult(QWidget* parent);

    // Fields the execute page fills; shown when the dialog runs.
    QString m_strOverrunResult;
    QString m_strResult;
    std::uint32_t m_dwResultLength = 0;

    int exec() override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void ShowFields();
    void OnCopy();
    void OnSaveAs();

    platform::ui::BuiltDialog built_;
    DialogStretch stretch_;
};

}  // namespace testconsole
