// The result dialog's byte view, copied and saved through Qt's file dialog.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <vector>

#include "testconsole/core/hex_text.h"
#include "testconsole/dlg_execute_result.h"
#include "testconsole/tests/execute_page.h"
#include "testconsole/tests/widgets.h"

namespace testconsole::test {
namespace {

// Each run gets its byte count from the suite's parameter.
class ResultView : public ExecutePage, public ::testing::WithParamInterface<int> {};

// The result dialog shows the bytes 16 a row with offsets and text, and
// copies and saves that view.
TEST_P(ResultView, ShowsCopiesAndSavesTheBytes) {
    std::vector<std::uint8_t> bytes(GetParam());
    // Values wrap at 8 bits, so byte 40 holds 280 - 256 = 24; the rows therefore differ.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 7);
    const QString view = QString::fromStdString(HexDumpText(bytes.data(), bytes.size()));
    QTemporaryDir files;
    const QString saved = files.filePath("result.txt");
    QString copied, geometry;
    bool grows = false;
    WhenModal<Dlg_ExecuteResult>([&](Dlg_ExecuteResult* result) {
        EXPECT_EQ(Control<QPlainTextEdit>(result, 1050)->toPlainText(), view);
        EXPECT_EQ(Control<QLineEdit>(result, 1038)->text(), QString::number(bytes.size()));
        Control<QPushButton>(result, 1051)->click();
        copied = QApplication::clipboard()->text();
        // The chosen path is set before the save click, so the file dialog answers with it.
        ChooseFile(saved);
        Control<QPushButton>(result, 1052)->click();
        // It can be resized, and the view takes the room.
        QWidget* viewBox = Control(result, 1050);
        const QSize before = viewBox->size();
        result->resize(result->size() + QSize(100, 80));
        // Both conditions must hold: the width may change, and the view takes all of the 100 by 80
        // added.
        grows = result->maximumWidth() > result->minimumWidth() &&
                viewBox->size() == before + QSize(100, 80);
        result->accept();
    });
    Box<QLineEdit>(1008)->setText("ECHO");
    Box<QPlainTextEdit>(1021)->setPlainText(
        QString::fromStdString(BytesToHexText(bytes.data(), bytes.size())));
    Box<QPushButton>(1022)->click();
    // The captured values are only complete once the device call has ended.
    ASSERT_TRUE(WaitForDevice(dlg_));
    EXPECT_EQ(copied, view);
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // With no bytes the saved file is empty; otherwise it holds the view and one newline.
    EXPECT_EQ(QString::fromUtf8(file.readAll()), bytes.empty() ? QString() : view + "\n");
    EXPECT_TRUE(grows);
}

// The sizes are no bytes, a partial row, a full row plus one byte, and many rows.
INSTANTIATE_TEST_SUITE_P(Sizes, ResultView, ::testing::Values(0, 1, 17, 512));

}  // namespace
}  // namespace testconsole::test
