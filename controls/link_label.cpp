/*
 * Turns a QLabel into a clickable link by filtering its events: Attach underlines and colours the
 * label, fits it to its text and installs the filter, which tracks hovering and treats a left
 * release inside the label as a click. A click opens the target through a process-wide LinkShell
 * that SetShell can swap, falling back to the shell's web page command when the default opener
 * fails. Success marks the link visited; failure beeps and shows the text ErrorText builds.
 */
#include "controls/link_label.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>
#include <QProcess>
#include <QRegularExpression>

#include "platform/ui/message_box.h"

namespace controls {

namespace {

LinkShell& CurrentShell() {
    // Initialized on the first call, from DesktopShell; SetShell and OpenLink both reach the shell
    // only through here.
    static LinkShell shell = CLinkLabel::DesktopShell();
    return shell;
}

// The composed command line is held in 520 bytes, terminator included.
constexpr int kCommandLineBytes = 520;

}  // namespace

CLinkLabel::CLinkLabel(QObject* parent)
    : QObject(parent), hoverColor_(QApplication::palette().color(QPalette::Highlight)) {}

CLinkLabel::~CLinkLabel() {
    if (label_) {
        label_->removeEventFilter(this);
    }
}

bool CLinkLabel::Attach(QLabel* label) {
    if (label == nullptr || label_) {
        return false;
    }
    label_ = label;
    label->setTextFormat(Qt::PlainText);
    // An empty target comes from the label's text, and an empty label shows the target, so
    // whichever was set beforehand fills in the other.
    if (target_.isEmpty()) {
        target_ = label->text();
    }
    if (label->text().isEmpty()) {
        label->setText(target_);
    }
    linkFont_ = label->font();
    linkFont_.setUnderline(underline_);
    label->setFont(linkFont_);
    FitToText();
    label->setCursor(Qt::PointingHandCursor);
    label->setToolTip(target_);
    // Without mouse tracking the label would get MouseMove only while a button is held, so
    // hovering could not be seen.
    label->setMouseTracking(true);
    label->installEventFilter(this);
    ApplyColor();
    return true;
}

void CLinkLabel::SetLinkUrl(const QString& target) {
    target_ = target;
    if (label_) {
        FitToText();
        label_->setToolTip(target);
    }
}

void CLinkLabel::SetVisited(bool visited) {
    visited_ = visited;
    if (label_) {
        ApplyColor();
        label_->update();
    }
}

QColor CLinkLabel::GetTextColor() const {
    return hovering_ ? hoverColor_ : visited_ ? visitedColor_ : linkColor_;
}

void CLinkLabel::ApplyColor() {
    QPalette pal = label_->palette();
    pal.setColor(QPalette::WindowText, GetTextColor());
    label_->setPalette(pal);
}

void CLinkLabel::SetHovering(bool hovering) {
    // Returning on no change keeps every MouseMove inside the label from forcing a synchronous
    // repaint.
    if (hovering == hovering_) {
        return;
    }
    hovering_ = hovering;
    ApplyColor();
    label_->repaint();
}

void CLinkLabel::FitToText() {
    if (!label_ || !fitToText_) {
        return;
    }
    QRect r = label_->geometry();
    const QSize text = QFontMetrics(linkFont_).size(0, label_->text());
    const Qt::Alignment align = label_->alignment();
    if (align & Qt::AlignVCenter) {
        // Centres vertically by trimming half the spare height off each side: a 34-pixel label
        // around 14-pixel text gets dy 10 and ends 14 high.
        const int dy = (r.height() - text.height()) / 2;
        r.adjust(0, dy, 0, -dy);
    } else {
        r.setHeight(text.height());
    }
    if (align & Qt::AlignHCenter) {
        const int dx = (r.width() - text.width()) / 2;
        r.adjust(dx, 0, -dx, 0);
    } else if (align & Qt::AlignRight) {
        // Keeps the right edge and moves the left one in until the width equals the text's.
        r.setLeft(r.left() + r.width() - text.width());
    } else {
        r.setWidth(text.width());
    }
    label_->setGeometry(r);
}

bool CLinkLabel::eventFilter(QObject* watched, QEvent* event) {
    if (watched != label_) {
        return QObject::eventFilter(watched, event);
    }
    switch (event->type()) {
        case QEvent::MouseMove: {
            const QPoint pos = static_cast<QMouseEvent*>(event)->position().toPoint();
            SetHovering(label_->rect().contains(pos));
            break;
        }
        case QEvent::Leave:
            SetHovering(false);
            break;
        case QEvent::MouseButtonRelease: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // Only a release inside the label counts, so pressing it and dragging off before
            // letting go opens nothing.
            if (mouse->button() == Qt::LeftButton &&
                label_->rect().contains(mouse->position().toPoint())) {
                OnClicked();
            }
            break;
        }
        default:
            break;
    }
    // Returning false lets the label handle every event as usual; the filter only watches.
    return false;
}

void CLinkLabel::OnClicked() {
    const int result = OpenLink(target_);
    // Results above 32 count as success; 32 and below are the codes ErrorText explains.
    if (result > 32) {
        SetVisited(true);
        return;
    }
    SetVisited(false);
    QApplication::beep();
    platform::ui::ShowMessage(label_ ? label_->window() : nullptr, ErrorText(result),
                              QApplication::applicationDisplayName(),
                              platform::ui::MessageIcon::kWarning);
}

int CLinkLabel::OpenLink(const QString& target) {
    const LinkShell& shell = CurrentShell();
    const int result = shell.openDefault(target);
    if (result > 32) {
        return result;
    }
    const QString registered = shell.webPageCommand();
    // Without a registered web page command the first failure code is what the caller sees, as it
    // is when no fallback line can be built.
    if (registered.isEmpty()) {
        return result;
    }
    const QStringList argv = FallbackCommand(registered, target);
    if (argv.isEmpty()) {
        return result;
    }
    return shell.startProgram(argv);
}

QStringList CLinkLabel::FallbackCommand(const QString& registered, const QString& target) {
    static const QRegularExpression quoted(QStringLiteral("\"%[1uUfF]\""));
    static const QRegularExpression bare(QStringLiteral("%[1uUfF]"));
    // The quoted placeholder is searched for first so that its opening quote is cut with it;
    // everything from the placeholder on is dropped and the target is appended as its own
    // argument. Example: viewer -new "%1" gives viewer, -new and the target.
    qsizetype cut = registered.indexOf(quoted);
    if (cut < 0) {
        cut = registered.indexOf(bare);
    }
    const QString command = cut >= 0 ? registered.left(cut) : registered;
    const QString line = command.trimmed() + QLatin1Char(' ') + target;
    // The trimmed command, a space and the target may take at most 519 bytes in the local 8-bit
    // encoding; a longer line gives an empty list, so OpenLink returns the first failure.
    if (line.toLocal8Bit().size() >= kCommandLineBytes) {
        return {};
    }
    QStringList argv = QProcess::splitCommand(command);
    if (argv.isEmpty()) {
        return {};
    }
    argv << target;
    return argv;
}

QString CLinkLabel::ErrorText(int code) {
    QString message;
    switch (code) {
        case 0:
            message = tr("The operating system is out\nof memory or resources.");
            break;
        case 2:
            message = tr("The specified file was not found.");
            break;
        case 3:
            message = tr("The specified path was not found.");
            break;
        case 5:
            message = tr("The operating system denied\naccess to the specified file.");
            break;
        case 8:
            message = tr("There was not enough memory to complete the operation.");
            break;
        case 11:
            message = tr("The .EXE file is invalid\n(non-Win32 .EXE or error in .EXE image).");
            break;
        case 26:
            message = tr("A sharing violation occurred. ");
            break;
        case 27:
            message = tr("The filename association is\nincomplete or invalid.");
            break;
        case 28:
            message =
                tr("The DDE transaction could not\nbe completed because the request timed out.");
            break;
        case 29:
            message = tr("The DDE transaction failed.");
            break;
        case 30:
            message =
                tr("The DDE transaction could not\nbe completed because other DDE "
                   "transactions\nwere being processed.");
            break;
        case 31:
            message = tr("There is no application associated\nwith the given filename extension.");
            break;
        case 32:
            message = tr("The specified dynamic-link library was not found.");
            break;
        default:
            message = tr("Unknown Error (%1) occurred.").arg(code);
            break;
    }
    return tr("Unable to open hyperlink:\n\n") + message;
}

LinkShell CLinkLabel::SetShell(LinkShell shell) {
    // Moves the shell out and the new one in, returning the old one so a caller can put it back
    // later.
    LinkShell previous = std::move(CurrentShell());
    CurrentShell() = std::move(shell);
    return previous;
}

}  // namespace controls
