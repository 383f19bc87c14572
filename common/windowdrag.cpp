#include "common/windowdrag.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

namespace lyravo {
namespace {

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
            break;
        case QEvent::MouseMove: {
            const auto* move = static_cast<QMouseEvent*>(event);
            if (move->buttons() == Qt::LeftButton)
                window_.move(window_.pos() + (move->position().toPoint() - grab_));
            break;
        }
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget& window_;
    QPoint grab_;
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

void discardCtrlN(QWidget& window) {
    new CtrlNFilter(window);
}

} // namespace lyravo
