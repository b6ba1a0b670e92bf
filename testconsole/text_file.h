#pragma once
// Texts the user keeps: saved where the user chooses, read from a file the
// user picks. Failures are told in the console's error box.
#include <QString>
#include <optional>

class QWidget;

namespace testconsole {

// Asks for a file name and writes the text there as UTF-8 lines (each line
// ends in a line feed). False when the user gave up or the file could not be
// written.
bool SaveTextAs(QWidget* owner, const QString& text);

// The content of a file, or nothing (after the error box) when it cannot be
// read.
std::optional<QByteArray> ReadUserFile(QWidget* owner, const QString& file);

}  // namespace testconsole
