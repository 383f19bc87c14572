/*
 * Lets a plain widget be announced and operated as a push button. presentAsButton marks the widget
 * with a property, which the accessibility factory looks for when Qt asks for an interface, and
 * gives it a key filter. The interface's press action and the filter both end in clickAtCentre, so
 * the widget's ordinary mouse handling does the work whichever way the click arrives.
 */
#include "common/accessiblebutton.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

namespace lyravo {
namespace {

// Marks the controls the factory below presents as buttons.
constexpr char kButtonProperty[] = "lyravoAccessibleButton";

void clickAtCentre(QWidget& control) {
    // sendEvent runs the handlers before it returns, and QPointer turns null if one of them
    // destroys the widget; the reference could not show that.
    const QPointer<QWidget> alive(&control);
    const QPointF centre = QRectF(control.rect()).center();
    const QPointF global = control.mapToGlobal(centre);
    QMouseEvent press(QEvent::MouseButtonPress, centre, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(&control, &press);
    // The press may have closed the window.
    if (!alive)
        return;
    // The buttons argument is what stays held after the event, so the release passes NoButton
    // where the press passes LeftButton.
    QMouseEvent release(QEvent::MouseButtonRelease, centre, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(&control, &release);
}

class PictureButtonAccessible final : public QAccessibleWidget {
public:
    explicit PictureButtonAccessible(QWidget* control)
        : QAccessibleWidget(control, QAccessible::Button) {}

    QStringList actionNames() const override {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override {
        if (action == pressAction())
            clickAtCentre(*widget());
        else
            QAccessibleWidget::doAction(action);
    }
};

QAccessibleInterface* pictureButtonFactory(const QString&, QObject* object) {
    auto* control = qobject_cast<QWidget*>(object);
    // An unset property reads as false, and the null result then lets Qt choose its usual
    // interface for the object.
    if (control && control->property(kButtonProperty).toBool())
        return new PictureButtonAccessible(control);
    return nullptr;
}

// Space and Enter click the focused button, as they do a push button.
class ButtonKeys final : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Space && key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        // The cast holds because presentAsButton installs this filter on widgets only. No member
        // is used after the click, since the control, which owns the filter, may be gone by then.
        clickAtCentre(*static_cast<QWidget*>(watched));
        return true;
    }
};

} // namespace

void presentAsButton(QWidget& control, const QString& name) {
    // The static's initializer runs once, so the factory is installed a single time however many
    // controls are presented.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(pictureButtonFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    // Must precede the query below: the factory reads this property to decide.
    control.setProperty(kButtonProperty, true);
    // A label made with its text has its plain interface already; the next query makes ours.
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(&control);
        made && made->role() != QAccessible::Button)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
    control.setAccessibleName(name);
    control.installEventFilter(new ButtonKeys(&control));
}

} // namespace lyravo
