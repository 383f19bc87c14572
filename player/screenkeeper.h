#pragma once

#include <QObject>
#include <QString>

class QWidget;

namespace lyravo {

class Forms;
class ScreenSaver;
enum class Transport;

// Keeps the screen on while a video plays in the player page: the page's play mode says
// video ("youtube180", "youtube240") and the page is playing. The page reports no transport
// state, so "playing" is what the player last saw start or end it: the page announcing a play
// mode (it does so as it starts media of that kind, also when the user picked it in the page),
// or one of the player's transport controls (its buttons, lyravo:controls/ links, the desktop's
// media controls). Pause, stop, an audio play mode, the page being left and the main window's
// end let the screen blank again. Both objects must outlive the keeper.
class ScreenKeeper final : public QObject {
    Q_OBJECT
public:
    ScreenKeeper(Forms& forms, ScreenSaver& screenSaver);
    ~ScreenKeeper() override;

    static bool isVideo(const QString& playmode);

private:
    void watch(QWidget* window);
    void transportPressed(Transport control);
    void playmodeChanged(const QString& playmode);
    void stopped();
    // Asks or releases so that the screen stays on exactly while a video plays.
    void follow();

    ScreenSaver& screenSaver_;
    QString playmode_;
    bool playing_ = false;
    bool held_ = false;
};

} // namespace lyravo
