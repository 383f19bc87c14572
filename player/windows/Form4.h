#pragma once

#include <QWidget>

class QLabel;

namespace lyravo {

class ClickableLabel;
class Forms;

// The loading window, shown while the main window reloads its page. Closing it gives up
// and ends the player.
class Form4 final : public QWidget {
    Q_OBJECT
public:
    explicit Form4(Forms& forms);

    QLabel* Label1;         // status message
    ClickableLabel* Image2; // close

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    Forms& forms_;
};

} // namespace lyravo
