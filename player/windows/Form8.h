#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QTimer;

namespace lyravo {

class Forms;

// The toast: one line in the bottom right corner of the screen, above every other window.
// It fades in, holds two seconds, fades out and unloads itself. A show while it is up
// only changes the text; the running cycle goes on.
class Form8 final : public QWidget {
    Q_OBJECT
public:
    explicit Form8(Forms& forms);

    // Puts the text into the message and shows the toast, without waiting for it.
    void showMessage(const QString& text);

    QLabel* Label1; // the message
    // "true" from load to unload, then "false".
    QString Notify;

    QTimer* Timer1; // hold
    QTimer* Timer2; // fade in
    QTimer* Timer3; // fade out

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void placeInCorner();
    void fadeIn();
    void hold();
    void fadeOut();

    Forms& forms_;
    int opacity_ = 0; // 0 transparent to 255 opaque
};

// Shows the text in the toast, loaded when it is not yet; nothing once the program is ending.
void showToast(Forms& forms, const QString& text);

} // namespace lyravo
