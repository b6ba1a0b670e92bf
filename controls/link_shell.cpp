// How links open on this desktop: the handler that xdg-mime names for the
// target's type, started through xdg-open; else the text/html handler's own
// command line. Nothing goes through a shell.
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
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

int OpenWithDefaultHandler(const QString& target) {
    const QUrl url = QUrl::fromUserInput(target, QString(), QUrl::AssumeLocalFile);
    QString mime;
    if (url.isLocalFile()) {
        if (!QFileInfo::exists(url.toLocalFile())) {
            return kFileNotFound;
        }
        mime = QMimeDatabase().mimeTypeForFile(url.toLocalFile()).name();
    } else {
        mime = QStringLiteral("x-scheme-handler/") + url.scheme();
    }
    const QString xdgOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (xdgOpen.isEmpty() || DefaultHandler(mime).isEmpty()) {
        return kNoAssociation;
    }
    return QProcess::startDetached(xdgOpen, {url.toString()}) ? kStarted : kNoAssociation;
}

// The Exec line of the text/html handler's desktop file.
QString WebPageCommand() {
    const QString desktop = DefaultHandler(QStringLiteral("text/html"));
    if (desktop.isEmpty()) {
        return {};
    }
    const QString path = QStandardPaths::locate(QStandardPaths::ApplicationsLocation, desktop);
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

}  // namespace

LinkShell CLinkLabel::DesktopShell() {
    return LinkShell{OpenWithDefaultHandler, WebPageCommand, StartProgram};
}

}  // namespace controls
