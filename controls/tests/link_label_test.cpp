/*
 * Drives CLinkLabel through a real QLabel on a shown host widget: attaching, colours per hover and
 * visited state, shrinking the label around its text, error texts, building the fallback command
 * line, and opening targets. Most tests replace the process-wide shell with FakeShell, whose three
 * callbacks record what would be opened or started and return chosen codes. The last group instead
 * installs CLinkLabel::DesktopShell inside ScratchDesktop, whose environment points only at
 * scripts in a temporary folder. Each replacement of the shell is undone in the replacing object's
 * destructor, so one test's shell does not carry into the next.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>

#include "controls/link_label.h"
#include "platform/ui/message_recorder.h"

namespace controls::test {
namespace {

// Replaces the shell for one test, so that nothing is ever started.
class FakeShell {
public:
    // The three callbacks answer, in order, the open request (recorded in opened, answered with
    // openResult), the query for a registered command (always answered with registered) and the
    // start request (recorded in started, answered with startResult). SetShell hands back the
    // shell it replaces, which is kept for the destructor.
    FakeShell(int openResult, QString registered, int startResult) {
        // The callbacks capture this, so the object must stay where it is and outlive every click
        // made while it is installed.
        previous_ = CLinkLabel::SetShell(LinkShell{[this, openResult](const QString& target) {
                                                       opened.push_back(target);
                                                       return openResult;
                                                   },
                                                   [registered] { return registered; },
                                                   [this, startResult](const QStringList& argv) {
                                                       started.push_back(argv);
                                                       return startResult;
                                                   }});
    }
    // Restores the shell that was current at construction, so a fake never outlives its test.
    ~FakeShell() { CLinkLabel::SetShell(previous_); }

    std::vector<QString> opened;
    std::vector<QStringList> started;

private:
    LinkShell previous_;
};

// Moves carry no button, a press holds the left button and a release holds none, matching what Qt
// sends for a real left click.
void Mouse(QWidget* w, QEvent::Type type, QPoint pos) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::MouseButtons();
    QMouseEvent event(type, pos, w->mapToGlobal(pos), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

// The label sits at (20,30), sized 300x40, inside a 400x200 shown host; the fit tests rely on
// these numbers. The link is declared last, so it is destroyed before the host deletes the label
// it is attached to.
struct LinkHost {
    explicit LinkHost(const QString& text, Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop) {
        host.resize(400, 200);
        label = new QLabel(text, &host);
        label->setGeometry(20, 30, 300, 40);
        label->setAlignment(align);
        host.show();
    }
    QWidget host;
    QLabel* label;
    CLinkLabel link;
};

TEST(LinkLabel, TargetAndTextFillEachOther) {
    LinkHost own("http://www.example.com/");
    // Attaching to a labelled QLabel takes its text as the target, uses it as the tooltip,
    // underlines the font and shows a pointing-hand cursor; attaching the same label a second time
    // fails.
    ASSERT_TRUE(own.link.Attach(own.label));
    EXPECT_EQ(own.link.GetLinkUrl(), "http://www.example.com/");
    EXPECT_EQ(own.label->toolTip(), "http://www.example.com/");
    EXPECT_TRUE(own.label->font().underline());
    EXPECT_EQ(own.label->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_FALSE(own.link.Attach(own.label));

    // With an empty label, the target set beforehand becomes the text instead.
    LinkHost empty("");
    empty.link.SetLinkUrl("mailto:support@example.com");
    empty.link.Attach(empty.label);
    EXPECT_EQ(empty.label->text(), "mailto:support@example.com");

    // A new target changes the tooltip, never the text.
    own.link.SetLinkUrl("http://other.example.com/");
    EXPECT_EQ(own.label->text(), "http://www.example.com/");
    EXPECT_EQ(own.label->toolTip(), "http://other.example.com/");
}

TEST(LinkLabel, ColoursByState) {
    LinkHost h("http://www.example.com/");
    h.link.Attach(h.label);
    // Reads the text colour that the link applied to the label's palette.
    auto shown = [&] { return h.label->palette().color(QPalette::WindowText); };
    // Neither hovered nor visited: the plain link colour.
    EXPECT_EQ(shown(), QColor(0, 0, 238));
    Mouse(h.label, QEvent::MouseMove, QPoint(3, 3));
    EXPECT_TRUE(h.link.IsHovering());
    EXPECT_EQ(shown(), QApplication::palette().color(QPalette::Highlight));
    // A point left of the label counts as leaving it, which ends hovering.
    Mouse(h.label, QEvent::MouseMove, QPoint(-5, 3));
    EXPECT_FALSE(h.link.IsHovering());
    h.link.SetVisited(true);
    EXPECT_EQ(shown(), QColor(85, 26, 139));
    // Hovering takes precedence over the visited colour, and a Leave event brings the visited
    // colour back.
    Mouse(h.label, QEvent::MouseMove, QPoint(3, 3));
    EXPECT_EQ(shown(), QApplication::palette().color(QPalette::Highlight));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(h.label, &leave);
    EXPECT_EQ(shown(), QColor(85, 26, 139));
}

struct FitCase {
    Qt::Alignment align;
    const char* name;
};

// Runs once per alignment in FitCase, and the case name becomes the test-name suffix.
class LinkLabelFit : public ::testing::TestWithParam<FitCase> {};

TEST_P(LinkLabelFit, ShrinksAroundTheText) {
    const FitCase c = GetParam();
    LinkHost h("www.example.com", c.align);
    h.link.Attach(h.label);
    QFont font = h.label->font();
    // Measured with the font the label holds after Attach, which is the font the label is fitted
    // to.
    const QSize text = QFontMetrics(font).size(0, "www.example.com");
    const QRect r = h.label->geometry();
    // Half the spare width, rounded down. A 100-pixel text leaves 200 spare, so dx is 100 and the
    // centred label spans 120 to 219. With an odd spare of 199, dx is 99 and the expected span is
    // 119 to 220, one pixel wider than the text.
    const int dx = (300 - text.width()) / 2;
    if (c.align & Qt::AlignHCenter) {
        EXPECT_EQ(r.left(), 20 + dx);
        EXPECT_EQ(r.right(), 20 + 300 - 1 - dx);
    } else if (c.align & Qt::AlignRight) {
        EXPECT_EQ(r.right(), 20 + 300 - 1);
        EXPECT_EQ(r.width(), text.width());
    } else {
        EXPECT_EQ(r.left(), 20);
        EXPECT_EQ(r.width(), text.width());
    }
    // Vertical centring works like the horizontal case on the 40-pixel height; otherwise the top
    // stays at 30 and the height becomes the text height.
    if (c.align & Qt::AlignVCenter) {
        const int dy = (40 - text.height()) / 2;
        EXPECT_EQ(r.top(), 30 + dy);
        EXPECT_EQ(r.bottom(), 30 + 40 - 1 - dy);
    } else {
        EXPECT_EQ(r.top(), 30);
        EXPECT_EQ(r.height(), text.height());
    }
}

INSTANTIATE_TEST_SUITE_P(Alignments, LinkLabelFit,
                         ::testing::Values(FitCase{Qt::AlignHCenter | Qt::AlignTop, "centre"},
                                           FitCase{Qt::AlignRight | Qt::AlignTop, "right"},
                                           FitCase{Qt::AlignLeft | Qt::AlignTop, "left"},
                                           FitCase{Qt::AlignCenter, "centreImage"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A code with its own message gets that text after the common prefix; any other code, negative
// ones included, is shown with its signed number.
TEST(LinkLabel, ErrorTexts) {
    const QString prefix = "Unable to open hyperlink:\n\n";
    EXPECT_EQ(CLinkLabel::ErrorText(26), prefix + "A sharing violation occurred. ");
    EXPECT_EQ(CLinkLabel::ErrorText(31),
              prefix + "There is no application associated\nwith the given filename extension.");
    EXPECT_EQ(CLinkLabel::ErrorText(2), prefix + "The specified file was not found.");
    EXPECT_EQ(CLinkLabel::ErrorText(4), prefix + "Unknown Error (4) occurred.");
    EXPECT_EQ(CLinkLabel::ErrorText(-7), prefix + "Unknown Error (-7) occurred.");
}

// The command line is cut at its placeholder, whether quoted or not and whether written as %1 or
// %u, and the whole target follows as one argument even though it contains a space. A quoted
// program path with a space also stays one argument.
TEST(LinkLabel, FallbackCommandCutsThePlaceholder) {
    const QString url = "http://www.example.com/a b";
    EXPECT_EQ(CLinkLabel::FallbackCommand("program \"%1\"", url), (QStringList{"program", url}));
    EXPECT_EQ(CLinkLabel::FallbackCommand("program %1", url), (QStringList{"program", url}));
    EXPECT_EQ(CLinkLabel::FallbackCommand("/usr/bin/browser --new-window %u", url),
              (QStringList{"/usr/bin/browser", "--new-window", url}));
    EXPECT_EQ(CLinkLabel::FallbackCommand("\"/opt/My Browser/run\" -x", url),
              (QStringList{"/opt/My Browser/run", "-x", url}));
    // The command line is composed in 520 bytes; a target that cannot fit opens nothing.
    EXPECT_TRUE(CLinkLabel::FallbackCommand("program %1", QString(520, 'x')).isEmpty());
}

// The open callback fails with 31 and no command is registered, so nothing is started. One warning
// box shows the text for that first code, not for the start code 33, which is never reached.
// Visited is set beforehand to show that a failed click clears it.
TEST(LinkLabel, FailedOpenBeepsAndReportsTheFirstCode) {
    FakeShell shell(31, QString(), 33);
    platform::ui::MessageRecorder boxes;
    LinkHost h("http://www.example.com/");
    h.link.Attach(h.label);
    h.link.SetVisited(true);
    // A press and a release at the same point inside the label make the click.
    Mouse(h.label, QEvent::MouseButtonPress, QPoint(2, 2));
    Mouse(h.label, QEvent::MouseButtonRelease, QPoint(2, 2));
    EXPECT_EQ(shell.opened, std::vector<QString>{"http://www.example.com/"});
    EXPECT_TRUE(shell.started.empty());
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text,
              "Unable to open hyperlink:\n\nThere is no application "
              "associated\nwith the given filename extension.");
    EXPECT_EQ(boxes.shown[0].icon, platform::ui::MessageIcon::kWarning);
    EXPECT_FALSE(h.link.IsVisited());
}

// Here the open callback fails but a command is registered, so the link falls back to starting it.
// The target replaces the quoted %1, and the start result 33 counts as success, leaving the link
// visited and coloured as visited.
TEST(LinkLabel, FallbackStartsTheWebPageCommand) {
    FakeShell shell(31, "program \"%1\"", 33);
    LinkHost h("http://www.example.com/");
    h.link.Attach(h.label);
    h.link.OnClicked();
    ASSERT_EQ(shell.started.size(), 1u);
    EXPECT_EQ(shell.started[0], (QStringList{"program", "http://www.example.com/"}));
    EXPECT_TRUE(h.link.IsVisited());
    EXPECT_EQ(h.label->palette().color(QPalette::WindowText), QColor(85, 26, 139));
}

// When the open callback returns 42, OpenLink hands that value back unchanged and starts no
// fallback command.
TEST(LinkLabel, DefaultHandlerSuccessSkipsTheFallback) {
    FakeShell shell(42, "program %1", 33);
    CLinkLabel link;
    EXPECT_EQ(link.OpenLink("mailto:a@example.com"), 42);
    EXPECT_TRUE(shell.started.empty());
}

// The desktop's own shell on a desktop of the test's own: PATH, the XDG
// folders and BROWSER point into a scratch folder, so that no program of the
// machine's desktop settings can start. Handlers are small scripts there.
class ScratchDesktop {
public:
    // Records each variable's value and whether it was set at all, then unsets it, so a variable
    // that was absent ends up unset again rather than empty.
    ScratchDesktop() {
        for (const char* name : kVariables) {
            saved_.push_back({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
            qunsetenv(name);
        }
        const QString root = dir_.path();
        // Creates bin for PATH, data/applications for desktop entries, and config for the XDG
        // config lookups.
        for (const char* sub : {"bin", "data/applications", "config"}) {
            QDir(root).mkpath(QString::fromLatin1(sub));
        }
        qputenv("PATH", QFile::encodeName(root + "/bin"));
        qputenv("XDG_DATA_HOME", QFile::encodeName(root + "/data"));
        qputenv("XDG_DATA_DIRS", QFile::encodeName(root + "/data"));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(root + "/config"));
        qputenv("XDG_CONFIG_DIRS", QFile::encodeName(root + "/config"));
        // BROWSER names a program that is never written, so a lookup through it finds nothing to
        // start.
        qputenv("BROWSER", QFile::encodeName(root + "/bin/no-browser"));
        // The desktop shell is installed only after the environment is in place; the destructor
        // restores the shell first and the variables after.
        previous_ = CLinkLabel::SetShell(CLinkLabel::DesktopShell());
    }
    ~ScratchDesktop() {
        CLinkLabel::SetShell(previous_);
        for (const Saved& s : saved_) {
            if (s.set) {
                qputenv(s.name, s.value);
            } else {
                qunsetenv(s.name);
            }
        }
    }

    // Makes `exec` the handler of every type: xdg-mime names its desktop entry.
    void RegisterHandler(const QString& exec) {
        // The action group comes first with its own Exec line, so the handler must take Exec from
        // the [Desktop Entry] group. Using the first line would start a program named wrong, which
        // does not exist, and leave no arguments to read.
        WriteFile("data/applications/handler.desktop",
                  "[Desktop Action new]\nExec=wrong %u\n[Desktop Entry]\nType=Application\n"
                  "Name=Handler\nExec=" +
                      exec + "\n",
                  false);
        // The xdg-mime found on PATH answers every "query default" with this entry's file name,
        // whatever the type, and prints nothing for other commands.
        WriteFile("bin/xdg-mime",
                  "#!/bin/sh\n[ \"$1 $2\" = \"query default\" ] && echo handler.desktop\n", true);
    }

    // A handler program that writes its arguments, one a line, beside itself.
    void AddOpener() {
        // $0 is the script's own path, so the arguments land in bin/opener.args, one per line,
        // where OpenerArguments reads them.
        WriteFile("bin/opener", "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args\"\n", true);
    }

    // What the opener was started with, once it has written it.
    QStringList OpenerArguments() const {
        QFile file(dir_.filePath("bin/opener.args"));
        // The opener runs as a separate process, so the file is polled for up to 10 seconds until
        // it exists with content. A timeout or an unreadable file gives an empty list, which fails
        // the comparison in the test.
        if (!QTest::qWaitFor([&] { return file.exists() && file.size() > 0; }, 10000) ||
            !file.open(QIODevice::ReadOnly)) {
            return {};
        }
        QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
        lines.removeLast();  // after the final newline
        return lines;
    }

    QString Path(const QString& name) const { return dir_.filePath(name); }

private:
    // Every variable here is saved and unset. The first six are then pointed into the scratch
    // folder, while the last four, which describe the running desktop session, stay unset.
    static constexpr const char* kVariables[] = {"PATH",
                                                 "XDG_DATA_HOME",
                                                 "XDG_DATA_DIRS",
                                                 "XDG_CONFIG_HOME",
                                                 "XDG_CONFIG_DIRS",
                                                 "BROWSER",
                                                 "XDG_CURRENT_DESKTOP",
                                                 "DESKTOP_SESSION",
                                                 "KDE_FULL_SESSION",
                                                 "GNOME_DESKTOP_SESSION_ID"};
    // Whether the variable was set is kept apart from its value, because an empty value and an
    // unset variable are restored differently.
    struct Saved {
        const char* name;
        QByteArray value;
        bool set;
    };

    // Writes UTF-8 text over any earlier file and, for scripts, adds owner execute permission so
    // they can run. A failed open records a failure and returns from this function only.
    void WriteFile(const QString& name, const QString& text, bool executable) {
        QFile file(dir_.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.toUtf8());
        if (executable) {
            file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
        }
    }

    QTemporaryDir dir_;
    std::vector<Saved> saved_;
    LinkShell previous_;
};

TEST(LinkLabelDesktop, NothingRegisteredIsNoAssociationAndAMissingFileIsNotFound) {
    ScratchDesktop desktop;
    CLinkLabel link;
    // With nothing registered, the desktop shell reports 31 for a web address and 2 for a local
    // path that does not exist.
    EXPECT_EQ(link.OpenLink("http://www.example.com/"), 31);
    EXPECT_EQ(link.OpenLink("/nonexistent/dir/page.html"), 2);
}

struct HandlerCase {
    const char* name;
    QString exec;
    QString target;
    QStringList arguments;
};

class LinkLabelHandler : public ::testing::TestWithParam<HandlerCase> {};

// Each case registers its Exec line, clicks a label holding the target, and compares what the
// opener received with the expected arguments.
TEST_P(LinkLabelHandler, StartsTheRegisteredProgramWithTheTargetAsGiven) {
    const HandlerCase c = GetParam();
    ScratchDesktop desktop;
    desktop.AddOpener();
    desktop.RegisterHandler(c.exec);
    LinkHost h(c.target);
    h.link.Attach(h.label);
    h.link.OnClicked();
    EXPECT_TRUE(h.link.IsVisited());
    EXPECT_EQ(desktop.OpenerArguments(), c.arguments);
}

INSTANTIATE_TEST_SUITE_P(
    Targets, LinkLabelHandler,
    ::testing::Values(
        HandlerCase{"backtick",
                    "opener %u",
                    "http://www.example.com/a`b c",
                    {"http://www.example.com/a`b c"}},
        HandlerCase{"fieldCodes",
                    "opener --new %U --icon %i %% x%cy",
                    "mailto:a@example.com",
                    {"--new", "mailto:a@example.com", "--icon", "%", "xy"}},
        HandlerCase{"noFieldCode", "opener", "mailto:a@example.com", {"mailto:a@example.com"}},
        // No scheme and no such file: the web-page command, cut at its field code.
        HandlerCase{
            "bareHost", "opener --new %u --last", "www.example.com", {"--new", "www.example.com"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The registered program does not exist, so starting it fails; the report uses the text for code 2
// and the link stays unvisited.
TEST(LinkLabelDesktop, HandlerThatCannotStartIsReportedAndNotVisited) {
    ScratchDesktop desktop;
    desktop.RegisterHandler(desktop.Path("bin/missing-opener") + " %u");
    platform::ui::MessageRecorder boxes;
    LinkHost h("http://www.example.com/");
    h.link.Attach(h.label);
    h.link.OnClicked();
    EXPECT_FALSE(h.link.IsVisited());
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text,
              "Unable to open hyperlink:\n\nThe specified file was not found.");
}

}  // namespace
}  // namespace controls::test
