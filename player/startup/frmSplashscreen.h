#pragma once

#include <QString>
#include <QWidget>

class QLabel;

namespace lyravo {

class ClickableLabel;
class Forms;

// The first window of the player: loading it drives the whole start. It stays up until
// the first page has loaded or the start has failed; its close picture gives up the start.
class frmSplashscreen final : public QWidget {
    Q_OBJECT
public:
    explicit frmSplashscreen(Forms& forms);

    // The start: loads the main window (which begins loading the page), plays the start
    // sound and shows the splash. A start the main window refuses ends there.
    void load();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void closePictureClicked();

    Forms& forms_;
    QLabel* status_;
    ClickableLabel* closePicture_;
};

} // namespace lyravo
