#pragma once

#include <QWidget>

namespace lyravo {

class Forms;

// The player's taskbar button: a window kept off the screen that stands for the player.
// Minimising it hides the player, restoring it brings the player back, closing it closes
// the player. Where the window system places windows itself, no window can wait off the
// screen: there this one stays hidden and the main window is its own taskbar button.
class Form6 final : public QWidget {
    Q_OBJECT
public:
    explicit Form6(Forms& forms);

    void showButton();
    // Sends the player to the taskbar.
    void minimizePlayer();
    // Brings a player sent to the taskbar back.
    void restorePlayer();
    // The caption of the taskbar button.
    void showCaption(const QString& caption);

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool standsAside() const;

    Forms& forms_;
};

} // namespace lyravo
