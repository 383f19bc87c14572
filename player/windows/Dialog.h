#pragma once

#include <QWidget>

class QLabel;

namespace lyravo {

class ClickableLabel;
class Forms;

// The error dialog: the one window left when the player's page cannot be loaded. It sends
// the user to the support page or ends the program.
class Dialog final : public QWidget {
    Q_OBJECT
public:
    explicit Dialog(Forms& forms);

    QLabel* Label1;          // the message
    QLabel* Label2;          // the detail: the coded status of the failure
    ClickableLabel* Image18; // support
    ClickableLabel* Image2;  // close

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void openSupportPage();
    void closeProgram();

    Forms& forms_;
};

} // namespace lyravo
