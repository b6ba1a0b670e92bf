#pragma once
// CLinkLabel turns a text label of a dialog into a link: underlined, coloured
// by state, with a hand cursor and a tooltip naming the target, opening the
// target when clicked.
#include <QColor>
#include <QFont>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

#include <QLabel>

namespace controls {

// How a link is opened; replaceable so that tests never start programs.
struct LinkShell {
    // Opens the target with the desktop's default handler; a result code of
    // the error table, above 32 once the handler's program has started.
    std::function<int(const QString& target)> openDefault;
    // The command registered for web pages, empty when there is none.
    std::function<QString()> webPageCommand;
    // Starts a program with its arguments, without a shell; above 32 on
    // success, 2 when the program is not there.
    std::function<int(const QStringList& argv)> startProgram;
};

class CLinkLabel : public QObject {
    Q_OBJECT

public:
    static constexpr QRgb kLinkColor = 0xFF0000EE;     // RGB(0, 0, 238)
    static constexpr QRgb kVisitedColor = 0xFF551A8B;  // RGB(85, 26, 139)

    explicit CLinkLabel(QObject* parent = nullptr);
    ~CLinkLabel() override;

    // Binds to an existing label of a dialog: notify on click, target from
    // the text (or text from the target), link font, fit to text, hand
    // cursor, tooltip. False when `label` is null or another is bound.
    bool Attach(QLabel* label);
    QLabel* GetLabel() const { return label_; }

    // Stores the target; when bound, fits the label again and updates the
    // tooltip. The label's text is not changed.
    void SetLinkUrl(const QString& target);
    QString GetLinkUrl() const { return target_; }
    void SetVisited(bool visited);
    bool IsVisited() const { return visited_; }
    bool IsHovering() const { return hovering_; }

    // The text colour for the current state.
    QColor GetTextColor() const;

    // Opens the target: the default handler, else the registered web-page
    // command with the target appended. Above 32 on success, else a code of
    // the error table.
    int OpenLink(const QString& target);

    // What a click does: open, then mark visited or beep and report.
    void OnClicked();

    // "Unable to open hyperlink:\n\n" and the message for the code.
    static QString ErrorText(int code);
    // The registered command cut before its "%1"-style placeholder (%1, %u,
    // %U, %f, %F, quoted or not), split into program and arguments, with the
    // target as the last argument. Empty when the command line would not fit
    // the 520-byte buffer it is composed in.
    static QStringList FallbackCommand(const QString& registered, const QString& target);

    // The shell every link uses; returns the previous one.
    static LinkShell SetShell(LinkShell shell);
    // The desktop's own: the handler that xdg-mime names for the target's
    // type, the text/html handler's command, a detached start.
    static LinkShell DesktopShell();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FitToText();
    void ApplyColor();
    void SetHovering(bool hovering);

    QColor linkColor_{kLinkColor};
    QColor visitedColor_{kVisitedColor};
    QColor hoverColor_;
    bool hovering_ = false;
    bool visited_ = false;
    bool underline_ = true;
    bool fitToText_ = true;
    QString target_;
    QFont linkFont_;
    QPointer<QLabel> label_;
};

}  // namespace controls
