/*
 * Exercises two window helpers with synthetic events: dragging a window by widgets inside it, and
 * swallowing Ctrl+N. The drag test presses on a handle, moves the pointer and compares the
 * window's position. The key test sends letters straight to a child control and looks at which
 * ones get there, with a second window as the control case.
 */
#include "common/windowdrag.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace lyravo;

namespace {

// Sends the event directly to the widget. The global position is worked out from where the target
// is now, so after a drag step the same local point maps to a different place on the screen.
void sendMouse(QWidget* target, QEvent::Type type, QPoint local, Qt::MouseButton button,
               Qt::MouseButtons buttons) {
    QMouseEvent event(type, local, target->mapToGlobal(local), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// Records the letter keys that reach it (the modifier keys come on their own).
class KeyCounter final : public QWidget {
public:
    using QWidget::QWidget;
    QList<int> keys;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() >= Qt::Key_A && event->key() <= Qt::Key_Z)
            keys.append(event->key());
    }
};

} // namespace

class TestWindowDrag : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void grabPointDrag_data();
    void grabPointDrag();
    void ctrlNIsDiscarded_data();
    void ctrlNIsDiscarded();
};

void TestWindowDrag::grabPointDrag_data() {
    QTest::addColumn<QString>("handle");
    QTest::addColumn<Qt::MouseButton>("pressed");
    QTest::addColumn<Qt::MouseButtons>("held");
    QTest::addColumn<QPoint>("moved");

    QTest::newRow("background, left button")
        << u"background"_s << Qt::LeftButton << Qt::MouseButtons(Qt::LeftButton) << QPoint(20, 15);
    QTest::newRow("title text, its own coordinates")
        << u"title"_s << Qt::LeftButton << Qt::MouseButtons(Qt::LeftButton) << QPoint(20, 15);
    QTest::newRow("right button does not drag")
        << u"background"_s << Qt::RightButton << Qt::MouseButtons(Qt::RightButton) << QPoint();
    // The press itself is a plain left click; the second button appears in the move, so the held
    // buttons have to be checked there as well.
    QTest::newRow("two buttons do not drag")
        << u"background"_s << Qt::LeftButton << (Qt::LeftButton | Qt::RightButton) << QPoint();
    QTest::newRow("no button does not drag")
        << u"background"_s << Qt::LeftButton << Qt::MouseButtons(Qt::NoButton) << QPoint();
}

void TestWindowDrag::grabPointDrag() {
    QFETCH(QString, handle);
    QFETCH(Qt::MouseButton, pressed);
    QFETCH(Qt::MouseButtons, held);
    // Without a frame, pos() and the geometry's top left corner agree, so the final comparison can
    // use the 100, 100 set below.
    QWidget window(nullptr, Qt::FramelessWindowHint);
    window.setGeometry(100, 100, 300, 200);
    auto* background = new QLabel(&window);
    background->setGeometry(0, 0, 300, 200);
    auto* title = new QLabel(u"Chat"_s, &window);
    // The title sits away from the window's corner. Code that mistook its local coordinates for
    // the window's would be off by 40, 5.
    title->setGeometry(40, 5, 100, 20);
    installGrabPointDrag(window, {background, title});
    QWidget* target = handle == u"title" ? static_cast<QWidget*>(title) : background;

    sendMouse(target, QEvent::MouseButtonPress, {10, 10}, pressed, pressed);
    // From the grab point 10, 10 to 30, 25 is a shift of 20, 15, the distance expected in the rows
    // that drag.
    sendMouse(target, QEvent::MouseMove, {30, 25}, Qt::NoButton, held);
    // The window moved under the pointer, so the pointer is back at the grab point within
    // the handle: a second event there leaves the window where it is.
    sendMouse(target, QEvent::MouseMove, {10, 10}, Qt::NoButton, held);
    QFETCH(QPoint, moved);
    QCOMPARE(window.pos(), QPoint(100, 100) + moved);
}

void TestWindowDrag::ctrlNIsDiscarded_data() {
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("arrives");

    QTest::newRow("Ctrl+N") << Qt::KeyboardModifiers(Qt::ControlModifier) << false;
    QTest::newRow("Ctrl+Shift+N") << (Qt::ControlModifier | Qt::ShiftModifier) << false;
    // Ctrl with a further modifier is swallowed too, so the rule tests for Ctrl being among the
    // modifiers rather than being the sole one.
    QTest::newRow("Ctrl+Alt+N") << (Qt::ControlModifier | Qt::AltModifier) << false;
    QTest::newRow("N") << Qt::KeyboardModifiers() << true;
    QTest::newRow("Shift+N") << Qt::KeyboardModifiers(Qt::ShiftModifier) << true;
}

void TestWindowDrag::ctrlNIsDiscarded() {
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QWidget window;
    auto* control = new KeyCounter(&window);
    discardCtrlN(window);
    QWidget other; // a window without the rule
    auto* otherControl = new KeyCounter(&other);

    // The key goes to the child and not to the window, so the rule has to cover the controls
    // inside it.
    QTest::keyPress(control, Qt::Key_N, modifiers);
    // M with the same modifiers must arrive, which shows that Ctrl does not block other letters.
    QTest::keyPress(control, Qt::Key_M, modifiers);
    QTest::keyPress(otherControl, Qt::Key_N, modifiers);
    QFETCH(bool, arrives);
    QCOMPARE(control->keys, arrives ? (QList<int>{Qt::Key_N, Qt::Key_M}) : QList<int>{Qt::Key_M});
    // The other window gets its N even with Ctrl held, so the rule is bound to one window and not
    // to the whole application.
    QCOMPARE(otherControl->keys, QList<int>{Qt::Key_N});
}

QTEST_MAIN(TestWindowDrag)
#include "tst_windowdrag.moc"
