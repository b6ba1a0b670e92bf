#pragma once
// The main dialog with the stand-in's device open and its execute page up,
// and runs of files as the execute button makes them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <optional>

#include "testconsole/dlg_execute_result.h"
#include "testconsole/page_execute.h"
#include "testconsole/tests/dialog_with_device.h"
#include "testconsole/tests/widgets.h"

namespace testconsole::test {

struct ShownResult {
    QString length;
    QString result;
    QString overrun;
    QString bytesView;
};

// The main dialog with the stand-in's device open and its execute page.
class ExecutePage : public DialogWithDevice {
protected:
    void SetUp() override {
        DialogWithDevice::SetUp();
        if (HasFatalFailure())
            return;
        ClickItem(Bar(), 0);
        page_ = Part<Page_Execute>(dlg_, "executePage");
        ASSERT_FALSE(page_->isHidden());
    }

    template <typename T>
    T* Box(int id) {
        return Control<T>(page_, id);
    }

    // Runs the file as the execute button does and waits for its end; the
    // result dialog, when one comes up, is read and closed.
    std::optional<ShownResult> Run(const QString& fileName, const QString& parameters) {
        Box<QLineEdit>(1008)->setText(fileName);
        Box<QPlainTextEdit>(1021)->setPlainText(parameters);
        return ResultOf([this] { Box<QPushButton>(1022)->click(); });
    }

    // What `start` of a run brings up in the result dialog, if anything,
    // once the run is over.
    std::optional<ShownResult> ResultOf(const std::function<void()>& start) {
        std::optional<ShownResult> shown;
        QTimer reader;
        QObject::connect(&reader, &QTimer::timeout, [&] {
            auto* result = qobject_cast<Dlg_ExecuteResult*>(QApplication::activeModalWidget());
            if (result == nullptr)
                return;
            reader.stop();
            shown = ShownResult{Control<QLineEdit>(result, 1038)->text(),
                                Control<QPlainTextEdit>(result, 1039)->toPlainText(),
                                Control<QPlainTextEdit>(result, 1040)->toPlainText(),
                                Control<QPlainTextEdit>(result, 1050)->toPlainText()};
            result->accept();
        });
        reader.start(0);
        start();
        EXPECT_TRUE(WaitForDevice(dlg_));
        return shown;
    }

    Page_Execute* page_ = nullptr;
};

}  // namespace testconsole::test
