// The real main window with the real web engine: keys that must never reach the page, and
// dialogs that open over the always-on-top mini player.

#include "platform/browser.h"
#include "platform/page.h"
#include "platform/realplatform.h"
#include "player/forms.h"
#include "player/mainwindow/frmMain.h"
#include "tests/support/e2esession.h"
#include "tests/support/referenceserver.h"
#include "tests/support/testenvironment.h"
#include "tests/support/webenginetest.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace Qt::StringLiterals;
using namespace lyravo;
using test::evaluate;

namespace {

const QString kPlayer = u"player"_s;

int visibleTopLevelWindows() {
    int count = 0;
    for (const QWidget* widget : QApplication::topLevelWidgets())
        count += widget->isVisible() ? 1 : 0;
    return count;
}

// A key as the window system delivers it: to the window, whose focused control gets it after
// the shortcut override has been offered.
void deliverKey(QWidget& window, Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QTest::keyClick(window.windowHandle(), key, modifiers);
}

} // namespace

class TestPlayerWindow : public QObject {
    Q_OBJECT
public:
    explicit TestPlayerWindow(const test::TestProgramFolder& folder)
        : folder_(folder) {}

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void ctrlNNeverReachesThePage();
    void dialogsOpenOverTheMiniPlayer();

private:
    const test::TestProgramFolder& folder_;
    std::unique_ptr<test::ReferenceServer> server_;
    std::unique_ptr<RealPlatform> platform_;
    std::unique_ptr<Forms> forms_;
    frmMain* main_ = nullptr;
};

void TestPlayerWindow::initTestCase() {
    server_ = std::make_unique<test::ReferenceServer>(
        QStringLiteral(LYRAVO_SERVER_BIN), folder_.file(u"server.log"_s), test::benchStartPage());
    QVERIFY(server_->isRunning());
    folder_.write(u"install.ini"_s, server_->installSettings());
    folder_.write(u"settings.lyv"_s, "[settings]\r\nskin=default\r\n");
    folder_.addSkin(u"default"_s);
    platform_ = std::make_unique<RealPlatform>(u"Lyravo Player"_s);
    forms_ = std::make_unique<Forms>(platform_->services());
    main_ = test::startPlayer(*forms_);
    QVERIFY2(main_, "the player page did not come up");
}

void TestPlayerWindow::cleanupTestCase() {
    if (forms_ && main_) {
        QSignalSpy ended(forms_.get(), &Forms::allUnloaded);
        main_->close();
        QVERIFY(ended.count() == 1 || ended.wait(10000));
    }
    forms_.reset();
    platform_.reset();
    server_.reset();
}

// Ctrl+N would open a second browser window of the page; in the player it does nothing at
// all, while the page's other keys still arrive.
void TestPlayerWindow::ctrlNNeverReachesThePage() {
    Page& page = main_->page();
    // The modifier keys alone may arrive; the letter pressed with them must not.
    page.runScript(u"window.e2eKeys=[];document.addEventListener('keydown',function(e){"
                   u"if(['Control','Shift','Alt','Meta'].indexOf(e.key)<0)"
                   u"window.e2eKeys.push((e.ctrlKey?'C-':'')+e.key.toLowerCase());},true)"_s);
    QWidget* view = main_->WebBrowser1().view();
    QVERIFY(view);
    main_->activateWindow();
    view->setFocus();
    QWidget* input = view->focusProxy() ? view->focusProxy() : view;
    QTRY_VERIFY_WITH_TIMEOUT(input->hasFocus() || QApplication::focusWidget() == input, 5000);
    const QString before = evaluate(page, u"location.href"_s);
    const int windows = visibleTopLevelWindows();

    deliverKey(*main_, Qt::Key_N, Qt::ControlModifier);
    deliverKey(*main_, Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
    // The plain key comes after the two combinations: once it is there, they were not. On a
    // loaded machine the renderer may take the focus late and miss a key, so it is repeated
    // until one arrives.
    QString keys;
    for (int attempt = 0; attempt < 20 && keys.isEmpty(); ++attempt) {
        deliverKey(*main_, Qt::Key_X, Qt::NoModifier);
        QTest::qWait(500);
        keys = evaluate(page, u"window.e2eKeys.join(',')"_s);
    }
    QVERIFY2(QRegularExpression(u"^x(,x)*$"_s).match(keys).hasMatch(), qPrintable(keys));
    QCOMPARE(visibleTopLevelWindows(), windows);
    QCOMPARE(evaluate(page, u"location.href"_s), before);
}

// With the mini player on top of every window, a file dialog asked for by the page opens
// as the main window's own modal dialog, on the mini player's level.
void TestPlayerWindow::dialogsOpenOverTheMiniPlayer() {
    Page& page = main_->page();
    main_->playmode = u"asx"_s;
    main_->Picture5_Click();
    QVERIFY(main_->windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    // The dialog runs its own event loop inside the command's handler: it is looked at
    // from a timer that fires in that loop.
    QWidget* parent = nullptr;
    Qt::WindowModality modality = Qt::NonModal;
    bool onTop = false;
    bool seen = false;
    QTimer watch;
    connect(&watch, &QTimer::timeout, this, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        seen = true;
        parent = dialog->parentWidget();
        modality = dialog->windowModality();
        onTop = dialog->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        dialog->reject();
        watch.stop();
    });
    watch.start(50);
    page.writeField(kPlayer, u"detect"_s, u"addfile"_s);
    QTRY_VERIFY_WITH_TIMEOUT(seen, 10000);
    QCOMPARE(parent, main_);
    QCOMPARE(modality, Qt::WindowModal);
    QVERIFY(onTop);
    QTRY_COMPARE_WITH_TIMEOUT(page.readField(kPlayer, u"detect"_s), QString(), 5000);
    main_->Picture5_Click();
    QVERIFY(!main_->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

int main(int argc, char* argv[]) {
    return test::runWebEngineTest<TestPlayerWindow>(argc, argv);
}

#include "tst_player_window.moc"
