#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringView>
#include <QWidget>

namespace lyravo {

struct Platform;
class Form4;
class frmMain;
class frmSplashscreen;

// The player's windows. A window is loaded when it is first asked for and stays loaded
// until it is unloaded; every window knows its name (its object name) and reaches the
// others through here, as the windows of the player call each other's members directly.
// When the last window is unloaded, allUnloaded() is emitted and the program ends.
class Forms final : public QObject {
    Q_OBJECT
public:
    explicit Forms(Platform& platform);
    ~Forms() override;

    Platform& platform() { return platform_; }

    frmMain& main();
    frmSplashscreen& splash();
    Form4& form4();

    bool isLoaded(QStringView name) const;
    QList<QWidget*> loadedWindows() const;
    // Hides the window and destroys it once control is back in the event loop.
    void unload(QStringView name);
    // Unloads every window except the one named `except` (without regard to case).
    void unloadAllExcept(QStringView except);

Q_SIGNALS:
    void allUnloaded();

private:
    template <typename Window> Window& window(QStringView name);
    QWidget* find(QStringView name) const;

    Platform& platform_;
    QList<QPointer<QWidget>> loaded_;    // in load order
    QList<QPointer<QWidget>> unloading_; // hidden, destroyed by the event loop
};

} // namespace lyravo
