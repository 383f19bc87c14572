// What assistive technology finds in the player's windows: the frame's picture buttons and
// title, and the companion windows' controls, each with its name and role, the buttons with a
// press action that does what a click does, and the keyboard reaching the login form.

#include "player/chrome/picturebox.h"
#include "player/forms.h"
#include "player/mainwindow/frmMain.h"
#include "player/mainwindow/mainframe.h"
#include "player/windows/Charts.h"
#include "player/windows/Chat.h"
#include "player/windows/Form1.h"
#include "player/windows/Form3.h"
#include "player/windows/Form5.h"
#include "player/windows/pictures.h"
#include "tests/support/playerfixture.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace lyravo;

namespace {

// A control of a window, found in a polled player.
using ControlOf = QWidget* (*)(test::PolledPlayer& player);

// The pointer to member lets a table row name a control before any window exists; the player is
// supplied later, when the row runs.
QWidget* frameControl(test::PolledPlayer& player, PictureBox* MainFrame::*control) {
    return player.main().frame().*control;
}

// Sends the command when no form called name is loaded yet, so a second call is a plain lookup and
// does not repeat the command. The window is then found by its object name, which has to equal the
// form name. The result is null when the command did not load such a window.
QWidget* windowOpenedBy(test::PolledPlayer& player, const QString& command, const QString& name) {
    if (!player.forms.isLoaded(name))
        player.command(command);
    for (QWidget* window : player.forms.loadedWindows())
        if (window->objectName() == name)
            return window;
    return nullptr;
}

// A null control gives a null interface, so one check by the caller covers both a window that did
// not open and a control without an interface.
QAccessibleInterface* accessibleOf(QWidget* control) {
    return control ? QAccessible::queryAccessibleInterface(control) : nullptr;
}

} // namespace

// QTest::addColumn accepts registered types, so the function pointer needs this declaration before
// it can be a column. The macro specialises a template of Qt and therefore has to stand outside
// the unnamed namespace.
Q_DECLARE_METATYPE(ControlOf)

class TestAccessibility : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void controlsHaveNamesAndRoles_data();
    void controlsHaveNamesAndRoles();
    void pressActionPlaysThePage();
    void pressActionClosesTheCompanion();
    void tabGoesThroughTheLoginForm();
};

// Builds the table while no player exists yet. The rows therefore hold functions that find a
// control, not the control itself, and the test calls the function on its own player.
void TestAccessibility::controlsHaveNamesAndRoles_data() {
    QTest::addColumn<ControlOf>("control");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QAccessible::Role>("role");

    // Fills in the Button role, which the rows for the frame's picture buttons share. The title
    // has another role and is added without this helper.
    const auto frame = [](const char* row, ControlOf control, const QString& name) {
        QTest::newRow(row) << control << name << QAccessible::Button;
    };
    // The lambdas of the table capture nothing, because a lambda with a capture does not convert
    // to the plain function pointer ControlOf.
    frame(
        "main: close", [](test::PolledPlayer& p) { return frameControl(p, &MainFrame::Picture2); },
        u"Close"_s);
    frame(
        "main: minimise",
        [](test::PolledPlayer& p) { return frameControl(p, &MainFrame::Picture3); }, u"Minimise"_s);
    frame(
        "main: maximise",
        [](test::PolledPlayer& p) { return frameControl(p, &MainFrame::Picture4); }, u"Maximise"_s);
    frame(
        "main: mini player",
        [](test::PolledPlayer& p) { return frameControl(p, &MainFrame::Picture5); },
        u"Mini player"_s);
    frame(
        "main: previous",
        [](test::PolledPlayer& p) { return frameControl(p, &MainFrame::Picture6); }, u"Previous"_s);
    frame(
        "main: play", [](test::PolledPlayer& p) { return frameControl(p, &MainFrame::Picture7); },
        u"Play"_s);
    frame(
        "main: pause", [](test::PolledPlayer& p) { return frameControl(p, &MainFrame::Picture8); },
        u"Pause"_s);
    frame(
        "main: next", [](test::PolledPlayer& p) { return frameControl(p, &MainFrame::Picture9); },
        u"Next"_s);
    // The conversion is spelled out because operator<< deduces its type from the argument: a bare
    // lambda would arrive as its own closure type and not match the column.
    QTest::newRow("main: title") << ControlOf([](test::PolledPlayer& p) {
        return frameControl(p, &MainFrame::Label1);
    }) << u"Lyravo Player"_s << QAccessible::StaticText;

    // The role defaults to Button; the two text fields of the login form pass EditableText
    // instead.
    const auto companion = [](const char* row, ControlOf control, const QString& name,
                              QAccessible::Role role = QAccessible::Button) {
        QTest::newRow(row) << control << name << role;
    };
    // The return type is written out in these lambdas because the conversion to ControlOf needs a
    // return type of exactly QWidget*, not that of a derived class.
    companion(
        "chat: close",
        [](test::PolledPlayer& p) -> QWidget* {
            // Called for its effect, to have the form loaded; the control is then read through the
            // form's accessor.
            windowOpenedBy(p, u"chat"_s, u"Chat"_s);
            return p.forms.chat().Image2;
        },
        u"Close"_s);
    companion(
        "chat: minimise",
        [](test::PolledPlayer& p) -> QWidget* {
            windowOpenedBy(p, u"chat"_s, u"Chat"_s);
            return p.forms.chat().Picture3;
        },
        u"Minimise"_s);
    companion(
        "chat: share",
        [](test::PolledPlayer& p) -> QWidget* {
            windowOpenedBy(p, u"chat"_s, u"Chat"_s);
            return p.forms.chat().Picture1;
        },
        u"Share"_s);
    companion(
        "charts: close",
        [](test::PolledPlayer& p) -> QWidget* {
            windowOpenedBy(p, u"showcharts"_s, u"Charts"_s);
            return p.forms.charts().Image2;
        },
        u"Close"_s);
    companion(
        "charts: minimise",
        [](test::PolledPlayer& p) -> QWidget* {
            windowOpenedBy(p, u"showcharts"_s, u"Charts"_s);
            return p.forms.charts().Picture3;
        },
        u"Minimise"_s);
    companion(
        "about: close",
        [](test::PolledPlayer& p) -> QWidget* {
            // Here the window comes from the list of loaded windows and is cast to its class. If
            // it did not open, null goes back and the row fails at the interface check instead of
            // reading through a null pointer.
            auto* about = windowOpenedBy(p, u"about"_s, u"Form1"_s);
            return about ? static_cast<Form1*>(about)->Image2 : nullptr;
        },
        u"Close"_s);
    // No command is sent for this form; its accessor alone supplies the window.
    companion(
        "messages: close", [](test::PolledPlayer& p) -> QWidget* { return p.forms.form3().Image2; },
        u"Close"_s);
    companion(
        "login: close",
        [](test::PolledPlayer& p) -> QWidget* {
            windowOpenedBy(p, u"login"_s, u"Form5"_s);
            return p.forms.form5().Image2;
        },
        u"Close"_s);
    companion(
        "login: register link",
        [](test::PolledPlayer& p) -> QWidget* {
            windowOpenedBy(p, u"login"_s, u"Form5"_s);
            return p.forms.form5().Label1;
        },
        u"Register"_s);
    // With the role EditableText the test checks name and role and skips the press action.
    companion(
        "login: user name",
        [](test::PolledPlayer& p) -> QWidget* {
            windowOpenedBy(p, u"login"_s, u"Form5"_s);
            return p.forms.form5().Text1;
        },
        u"Username"_s, QAccessible::EditableText);
    companion(
        "login: password",
        [](test::PolledPlayer& p) -> QWidget* {
            windowOpenedBy(p, u"login"_s, u"Form5"_s);
            return p.forms.form5().Text3;
        },
        u"Password"_s, QAccessible::EditableText);
    companion(
        "login: go",
        [](test::PolledPlayer& p) -> QWidget* {
            windowOpenedBy(p, u"login"_s, u"Form5"_s);
            return p.forms.form5().Command1;
        },
        u"Go"_s);
}

void TestAccessibility::controlsHaveNamesAndRoles() {
    QFETCH(ControlOf, control);
    QFETCH(QString, name);
    QFETCH(QAccessible::Role, role);
    // A fresh player for the row, so windows opened by an earlier row cannot affect it. It is
    // declared before the interface is fetched and outlives its use, since the interface belongs
    // to a widget of this player.
    test::PolledPlayer player;
    QAccessibleInterface* accessible = accessibleOf(control(player));
    QVERIFY(accessible);
    QCOMPARE(accessible->text(QAccessible::Name), name);
    QCOMPARE(accessible->role(), role);
    // A button that assistive technology can name but not press would be of no use, so for this
    // role the press action has to be offered as well. The title and the text fields skip this
    // part.
    if (role == QAccessible::Button) {
        QVERIFY(accessible->actionInterface());
        QVERIFY(accessible->actionInterface()->actionNames().contains(
            QAccessibleActionInterface::pressAction()));
    }
}

// The press action goes the way of a click: the page's play() is called.
void TestAccessibility::pressActionPlaysThePage() {
    test::PolledPlayer player;
    // Drops the scripts that ran while the player started, so that the comparison at the end sees
    // what the press caused and nothing else.
    player.page().scripts.clear();
    QAccessibleInterface* play = accessibleOf(player.main().frame().Picture7);
    QVERIFY(play && play->actionInterface());
    play->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(player.page().scripts, QStringList{u"play()"_s});
}

void TestAccessibility::pressActionClosesTheCompanion() {
    test::PolledPlayer player;
    // On failure QVERIFY leaves the function, so the cast below does not meet a null window. The
    // second call finds Form1 loaded and sends no second command.
    QVERIFY(windowOpenedBy(player, u"about"_s, u"Form1"_s));
    auto* about = static_cast<Form1*>(windowOpenedBy(player, u"about"_s, u"Form1"_s));
    QAccessibleInterface* close = accessibleOf(about->Image2);
    QVERIFY(close && close->actionInterface());
    close->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // The form list is asked, not the about pointer, because the window has just been closed.
    QVERIFY(!player.forms.isLoaded(u"Form1"));
}

// Tab goes through the form as it reads; Space on the focused close button hides it.
void TestAccessibility::tabGoesThroughTheLoginForm() {
    test::PolledPlayer player;
    player.command(u"login"_s);
    Form5& login = player.forms.form5();
    QVERIFY(login.isVisible());
    // The expected Tab order: user name, password, the go button, the register link and last the
    // close button.
    const QList<QWidget*> order{login.Text1, login.Text3, login.Command1, login.Label1,
                                login.Image2};
    // This has to hold before the walk below, which skips widgets that do not take Tab and would
    // pass over such a control.
    for (QWidget* control : order)
        QVERIFY(control->focusPolicy() & Qt::TabFocus);
    // Starts at the user name, so the comparisons begin with index 1. The focus chain also
    // contains widgets that do not accept Tab, and the inner loop steps over them. The chain is
    // circular, but the loop ends because the controls checked above accept Tab.
    QWidget* next = login.Text1;
    for (qsizetype i = 1; i < order.size(); ++i) {
        next = next->nextInFocusChain();
        while (next && !(next->focusPolicy() & Qt::TabFocus))
            next = next->nextInFocusChain();
        QCOMPARE(next, order[i]);
    }
    // Focus is set directly, so this part does not depend on where the walk ended.
    login.Image2->setFocus();
    QTest::keyClick(login.Image2, Qt::Key_Space);
    QVERIFY(!login.isVisible());
}

// Supplies main() with an application object. The moc file is included below because the class
// with Q_OBJECT is defined in a source file, not in a header.
QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
