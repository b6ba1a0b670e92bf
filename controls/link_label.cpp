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
    static LinkShell shell = CLinkLabel::DesktopShell();
    return shell;
}

// The composed command line is held in 520 bytes, terminator included.
constexpr int kCommandLineBytes = 520;

}  // namespace

CLinkLabel::CLinkLabel(QObject* parent)
    : QObject(parent), m_crHover(QApplication::palette().color(QPalette::Highlight)) {}

CLinkLabel::~CLinkLabel() {
    if (m_label) {
        m_label->removeEventFilter(this);
    }
}

bool CLinkLabel::Attach(QLabel* label) {
    if (label == nullptr || m_label) {
        return false;
    }
    m_label = label;
    label->setTextFormat(Qt::PlainText);
    if (m_target.isEmpty()) {
        m_target = label->text();
    }
    if (label->text().isEmpty()) {
        label->setText(m_target);
    }
    m_linkFont = label->font();
    m_linkFont.setUnderline(m_bUnderline);
    label->setFont(m_linkFont);
    FitToText();
    label->setCursor(Qt::PointingHandCursor);
    label->setToolTip(m_target);
    label->setMouseTracking(true);
    label->installEventFilter(this);
    ApplyColor();
    return true;
}

void CLinkLabel::SetLinkUrl(const QString& target) {
    m_target = target;
    if (m_label) {
        FitToText();
        m_label->setToolTip(target);
    }
}

void CLinkLabel::SetVisited(bool visited) {
    m_bVisited = visited;
    if (m_label) {
        ApplyColor();
        m_label->update();
    }
}

QColor CLinkLabel::GetTextColor() const {
    return m_bHovering ? m_crHover : m_bVisited ? m_crVisited : m_crLink;
}

void CLinkLabel::ApplyColor() {
    QPalette pal = m_label->palette();
    pal.setColor(QPalette::WindowText, GetTextColor());
    m_label->setPalette(pal);
}

void CLinkLabel::SetHovering(bool hovering) {
    if (hovering == m_bHovering) {
        return;
    }
    m_bHovering = hovering;
    ApplyColor();
    m_label->repaint();
}

void CLinkLabel::FitToText() {
    if (!m_label || !m_bAdjustToFit) {
        return;
    }
    QRect r = m_label->geometry();
    const QSize text = QFontMetrics(m_linkFont).size(0, m_label->text());
    const Qt::Alignment align = m_label->alignment();
    if (align & Qt::AlignVCenter) {
        const int dy = (r.height() - text.height()) / 2;
        r.adjust(0, dy, 0, -dy);
    } else {
        r.setHeight(text.height());
    }
    if (align & Qt::AlignHCenter) {
        const int dx = (r.width() - text.width()) / 2;
        r.adjust(dx, 0, -dx, 0);
    } else if (align & Qt::AlignRight) {
        r.setLeft(r.left() + r.width() - text.width());
    } else {
        r.setWidth(text.width());
    }
    m_label->setGeometry(r);
}

bool CLinkLabel::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_label) {
        return QObject::eventFilter(watched, event);
    }
    switch (event->type()) {
        case QEvent::MouseMove: {
            const QPoint pos = static_cast<QMouseEvent*>(event)->position().toPoint();
            SetHovering(m_label->rect().contains(pos));
            break;
        }
        case QEvent::Leave:
            SetHovering(false);
            break;
        case QEvent::MouseButtonRelease: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton &&
                m_label->rect().contains(mouse->position().toPoint())) {
                OnClicked();
            }
            break;
        }
        default:
            break;
    }
    return false;
}

void CLinkLabel::OnClicked() {
    const int result = OpenLink(m_target);
    if (result > 32) {
        SetVisited(true);
        return;
    }
    SetVisited(false);
    QApplication::beep();
    platform::ui::ShowMessage(m_label ? m_label->window() : nullptr, ErrorText(result),
                              QApplication::applicationDisplayName(),
                              platform::ui::MessageIcon::Warning);
}

int CLinkLabel::OpenLink(const QString& target) {
    const LinkShell& shell = CurrentShell();
    const int result = shell.openDefault(target);
    if (result > 32) {
        return result;
    }
    const QString registered = shell.webPageCommand();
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
    qsizetype cut = registered.indexOf(quoted);
    if (cut < 0) {
        cut = registered.indexOf(bare);
    }
    const QString command = cut >= 0 ? registered.left(cut) : registered;
    const QString line = command.trimmed() + QLatin1Char(' ') + target;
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
            message = QStringLiteral("The operating system is out\nof memory or resources.");
            break;
        case 2:
            message = QStringLiteral("The specified file was not found.");
            break;
        case 3:
            message = QStringLiteral("The specified path was not found.");
            break;
        case 5:
            message = QStringLiteral("The operating system denied\naccess to the specified file.");
            break;
        case 8:
            message = QStringLiteral("There was not enough memory to complete the operation.");
            break;
        case 11:
            message = QStringLiteral(
                "The .EXE file is invalid\n(non-Win32 .EXE or error in .EXE image).");
            break;
        case 26:
            message = QStringLiteral("A sharing violation occurred. ");
            break;
        case 27:
            message = QStringLiteral("The filename association is\nincomplete or invalid.");
            break;
        case 28:
            message = QStringLiteral(
                "The DDE transaction could not\nbe completed because the request timed out.");
            break;
        case 29:
            message = QStringLiteral("The DDE transaction failed.");
            break;
        case 30:
            message = QStringLiteral(
                "The DDE transaction could not\nbe completed because other DDE "
                "transactions\nwere being processed.");
            break;
        case 31:
            message = QStringLiteral(
                "There is no application associated\nwith the given filename extension.");
            break;
        case 32:
            message = QStringLiteral("The specified dynamic-link library was not found.");
            break;
        default:
            message = QStringLiteral("Unknown Error (%1) occurred.").arg(code);
            break;
    }
    return QStringLiteral("Unable to open hyperlink:\n\n") + message;
}

LinkShell CLinkLabel::SetShell(LinkShell shell) {
    LinkShell previous = std::move(CurrentShell());
    CurrentShell() = std::move(shell);
    return previous;
}

}  // namespace controls
