#include "common/windowdrag.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace lyravo {

Q_LOGGING_CATEGORY(lcWindowDrag, "lyravo.windowdrag", QtWarningMsg)

namespace {

// Holds the window's minimum size while the window system resizes it, and gives the earlier
// minimum back at the first sign that the resize is over: the pointer back on the window
// with no button held, or a new press. The size modes set smaller sizes of their own.
class ResizeMinimum final : public QObject {
public:
    ResizeMinimum(QWidget& window, QWindow& handle, QSize minimum)
        : QObject(&window)
        , window_(window)
        , handle_(&handle)
        , earlier_(window.minimumSize()) {
        window.setMinimumSize(minimum);
        handle.installEventFilter(this);
    }

    bool eventFilter(QObject*, QEvent* event) override {
        if (resizeIsOver(*event))
            release();
        return false;
    }

    void release() {
        if (handle_)
            handle_->removeEventFilter(this);
        window_.setMinimumSize(earlier_);
        deleteLater();
    }

private:
    static bool resizeIsOver(const QEvent& event) {
        switch (event.type()) {
        case QEvent::MouseButtonPress:
        case QEvent::Enter:
            return true;
        case QEvent::MouseMove:
            return static_cast<const QMouseEvent&>(event).buttons() == Qt::NoButton;
        default:
            return false;
        }
    }

    QWidget& window_;
    QPointer<QWindow> handle_;
    QSize earlier_;
};

// One per window; it lives as the window's child, so it goes with the window.
class GrabPointDrag final : public QObject {
public:
    explicit GrabPointDrag(QWidget& window)
        : QObject(&window)
        , window_(window) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
            grab_ = static_cast<QMouseEvent*>(event)->position().toPoint();
            handedOver_ = false;
            break;
        case QEvent::MouseMove:
            follow(*static_cast<QMouseEvent*>(event));
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // Once the window system has the drag, it moves the window until the button is up.
    void follow(const QMouseEvent& move) {
        if (move.buttons() != Qt::LeftButton || handedOver_)
            return;
        handedOver_ = startSystemMove(window_);
        if (!handedOver_)
            window_.move(window_.pos() + (move.position().toPoint() - grab_));
    }

    QWidget& window_;
    QPoint grab_;
    bool handedOver_ = false;
};

bool isCtrlN(const QEvent* event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    return key->key() == Qt::Key_N && key->modifiers().testFlag(Qt::ControlModifier);
}

// Watches the whole application, because the key goes to whichever control of the window
// has the focus, down to the web view's own input widget.
class CtrlNFilter final : public QObject {
public:
    explicit CtrlNFilter(QWidget& window)
        : QObject(&window)
        , window_(&window) {
        qApp->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!isCtrlN(event) || !watched->isWidgetType() ||
            static_cast<QWidget*>(watched)->window() != window_)
            return false;
        // An accepted override keeps any application shortcut from taking the key.
        event->accept();
        return true;
    }

private:
    QPointer<QWidget> window_;
};

} // namespace

void installGrabPointDrag(QWidget& window, const QList<QWidget*>& handles) {
    auto* drag = new GrabPointDrag(window);
    for (QWidget* handle : handles)
        handle->installEventFilter(drag);
}

bool startSystemMove(QWidget& window) {
    QWindow* handle = window.windowHandle();
    const bool started = handle && handle->startSystemMove();
    qCDebug(lcWindowDrag) << (started ? "system move started" : "system move not offered")
                          << window.objectName();
    return started;
}

bool startSystemResize(QWidget& window, Qt::Edges edges, QSize minimum) {
    QWindow* handle = window.windowHandle();
    if (!handle)
        return false;
    auto* held = new ResizeMinimum(window, *handle, minimum);
    const bool started = handle->startSystemResize(edges);
    if (!started)
        held->release();
    qCDebug(lcWindowDrag) << (started ? "system resize started" : "system resize not offered")
                          << edges << window.objectName();
    return started;
}

void discardCtrlN(QWidget& window) {
    new CtrlNFilter(window);
}

} // namespace lyravo
