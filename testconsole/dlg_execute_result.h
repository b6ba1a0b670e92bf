#pragma once
// Dlg_ExecuteResult: the output of one run of a program file, as hexadecimal
// text, with its length.
#include <QDialog>
#include <QString>
#include <cstdint>

#include "platform/ui/dialog_builder.h"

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

private:
    void ShowFields();

    platform::ui::BuiltDialog built_;
};

}  // namespace testconsole
