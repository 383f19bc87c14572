#pragma once

#include <QWidget>

namespace lyravo {

class Forms;

// The player's taskbar button: a window kept off the screen that stands for the player.
// Minimising it hides the player, restoring it brings the player back, closing it closes
// the player.
class Form6 final : public QWidget {
    Q_OBJECT
public:
    explicit Form6(Forms& forms);

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    Forms& forms_;
};

} // namespace lyravo
