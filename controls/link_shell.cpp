// How links open on this desktop: the program whose desktop entry xdg-mime
// names for the target's type, started directly so that a start that fails
// is seen; else the text/html handler's command with the target appended.
// Nothing goes through a shell, and the target reaches the program as given.
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>

#include "controls/link_label.h"

namespace controls {

namespace {

constexpr int kStarted = 33;        // any result above 32 means success
constexpr int kFileNotFound = 2;    // target or program missing
constexpr int kNoAssociation = 31;  // no program handles the target

// The desktop file that handles `mime`, empty when none is registered.
QString DefaultHandler(const QString& mime) {
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (xdgMime.isEmpty()) {
        return {};
    }
    QProcess query;
    query.start(xdgMime, {QStringLiteral("query"), QStringLiteral("default"), mime});
    if (!query.waitForFinished(3000)) {
        query.kill();
        query.waitForFinished();
        return {};
    }
    return QString::fromLocal8Bit(query.readAllStandardOutput()).trimmed();
}

// The Exec line of a desktop file's [Desktop Entry], empty when there is none.
QString ExecLine(const QString& desktopFile) {
    if (desktopFile.isEmpty()) {
        return {};
    }
    const QString path = QStandardPaths::locate(QStandardPaths::ApplicationsLocation, desktopFile);
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return {};
    }
    bool inEntry = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inEntry = line == QStringLiteral("[Desktop Entry]");
        } else if (inEntry && line.startsWith(QStringLiteral("Exec="))) {
            return line.mid(5);
        }
    }
    return {};
}

// The Exec line's words with the target for its file or URL field code and
// the other field codes expanded as far as a single target allows; the
// target is appended when the line has no place for it.
QStringList DesktopCommand(const QString& exec, const QString& target) {
    static const QRegularExpression fieldCode(QStringLiteral("%(.)"));
    QStringList argv;
    bool placed = false;
    for (const QString& word : QProcess::splitCommand(exec)) {
        if (word.size() == 2 && word[0] == QLatin1Char('%') &&
            QStringLiteral("fFuU").contains(word[1])) {
            argv << target;
            placed = true;
            continue;
        }
        QString expanded;
        qsizetype from = 0;
        for (auto it = fieldCode.globalMatch(word); it.hasNext();) {
            const auto match = it.next();
            expanded += word.mid(from, match.capturedStart() - from);
            if (match.captured(1) == QStringLiteral("%")) {
                expanded += QLatin1Char('%');
            }
            from = match.capturedEnd();
        }
        expanded += word.mid(from);
        if (!expanded.isEmpty()) {
            argv << expanded;
        }
    }
    if (!placed) {
        argv << target;
    }
    return argv;
}

int StartProgram(const QStringList& argv) {
    if (argv.isEmpty()) {
        return kFileNotFound;
    }
    const QString program = QStandardPaths::findExecutable(argv.front());
    if (program.isEmpty()) {
        return kFileNotFound;
    }
    return QProcess::startDetached(program, argv.mid(1)) ? kStarted : kFileNotFound;
}

// The type whose handler opens the target: its URI scheme's (RFC 3986), or
// the type of the local file it names; empty when that file is not there.
QString HandlerType(const QString& target) {
    static const QRegularExpression schemePrefix(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*):"));
    const QString scheme = schemePrefix.match(target).captured(1).toLower();
    if (!scheme.isEmpty() && scheme != QStringLiteral("file")) {
        return QStringLiteral("x-scheme-handler/") + scheme;
    }
    const QString path = scheme.isEmpty() ? target : QUrl(target).toLocalFile();
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        return {};
    }
    return QMimeDatabase().mimeTypeForFile(path).name();
}

int OpenWithDefaultHandler(const QString& target) {
    const QString type = HandlerType(target);
    if (type.isEmpty()) {
        return kFileNotFound;
    }
    const QString exec = ExecLine(DefaultHandler(type));
    if (exec.isEmpty()) {
        return kNoAssociation;
    }
    return StartProgram(DesktopCommand(exec, target));
}

QString WebPageCommand() {
    return ExecLine(DefaultHandler(QStringLiteral("text/html")));
}

}  // namespace

LinkShell CLinkLabel::DesktopShell() {
    return LinkShell{OpenWithDefaultHandler, WebPageCommand, StartProgram};
}

}  // namespace controls
