/*
 * Saves text to a file the user names and reads a file by name. Both report a failure through
 * ShowError with the file's name and return an empty result.
 */
#include "testconsole/text_file.h"

#include <QFile>
#include <QFileDialog>
#include <QSaveFile>

#include "resources/testconsole/load_string.h"
#include "testconsole/error_box.h"

namespace testconsole {

bool SaveTextAs(QWidget* owner, const QString& text) {
    const QString file = QFileDialog::getSaveFileName(
        owner, QString(), QString(),
        LoadString(strings::kTextFiles) + ";;" + LoadString(strings::kAllFiles));
    // An empty name means the user cancelled, and no error is shown.
    if (file.isEmpty())
        return false;
    // Written whole or not at all: an existing file is replaced only once
    // the new text is on disk.
    QSaveFile out(file);
    QByteArray bytes = text.toUtf8();
    // A line feed is added only if missing: "a\nb" becomes "a\nb\n", and empty text stays empty,
    // which gives a zero-byte file.
    if (!bytes.isEmpty() && !bytes.endsWith('\n'))
        bytes += '\n';
    // A short write counts as a failure; without commit() QSaveFile drops its temporary file and
    // leaves any old file as it was.
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
        ShowError(owner, QString::fromStdString(
                             LoadTextWithName(strings::kCannotSaveFile, file.toStdString())));
        return false;
    }
    return true;
}

std::optional<QByteArray> ReadUserFile(QWidget* owner, const QString& file) {
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        ShowError(owner, QString::fromStdString(
                             LoadTextWithName(strings::kCannotReadFile, file.toStdString())));
        return std::nullopt;
    }
    // An empty but readable file gives an empty array, not nullopt.
    return in.readAll();
}

}  // namespace testconsole
