#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringView>
#include <QWidget>

#include "player/startup/countrylookup.h"

#include <chrono>
#include <cstdlib>
#include <functional>

namespace lyravo {

struct Platform;
class Cache;
class Charts;
class Chat;
class Console;
class Dialog;
class Form1;
class Form2;
class Form3;
class Form4;
class Form5;
class Form6;
class Form8;
class Form9;
class Form10;
class frmMain;
class frmSplashscreen;
class songtitle;

// The player's windows. A window is loaded when it is first opened and stays loaded until it
// is unloaded; every window knows its name (its object name, the name of its class) and
// reaches the others through here, as the windows of the player call each other's members
// directly. find<>() looks a window up without loading it; open<>() loads it when needed.
//
// Once the main window's unload has begun the program is ending: open<>() makes no new
// window then and gives nullptr, so a request that arrives late (a timer, a media request
// of the engine) cannot bring a window back.
//
// Unloading a window runs its own unload handling (its closeEvent), hides it and destroys
// it later, once no handler is waiting in a nested event loop any more. Closing a window
// from outside (the window manager, the taskbar) is an unload too. When the last window is
// unloaded, allUnloaded() is emitted and the program ends.
class Forms final : public QObject {
    Q_OBJECT
public:
    explicit Forms(Platform& platform);
    ~Forms() override;

    Platform& platform() { return platform_; }

    // The splash's lock: "false" until the first page has completed loading, "true" from
    // then on. It outlives the splash window, which is gone by the time it turns "true".
    QString sLock = QStringLiteral("false");
    // The program's command line: its arguments after the program's name, joined by blanks.
    QString commandLine;
    // The start's country lookup, begun before the main window where the start allows.
    CountryLookup countryLookup;
    // Ends the process at once with the exit code, running nothing of the unload (the player
    // ends so for an update). Tests put a recorder in its place.
    std::function<void(int)> endProcess = [](int code) { std::_Exit(code); };

    // The loaded window of the class; nullptr when it is not loaded. Never loads it.
    template <typename Window> Window* find() const {
        return qobject_cast<Window*>(find(nameOf(Window::staticMetaObject)));
    }
    // The window of the class, loaded when it is not yet; nullptr when it is not loaded and
    // the program is ending.
    template <typename Window> Window* open();
    // True once the main window's unload has begun.
    bool isClosing() const { return closing_; }
    // The name a window of the class is loaded under: the class name without its namespace.
    static QString nameOf(const QMetaObject& windowClass);

    // The windows, loaded when needed whatever the state: the start's and the tests' way in.
    frmMain& main();
    frmSplashscreen& splash();
    Form4& form4();
    Form6& form6();
    Form8& form8();
    Form9& form9();
    Form10& form10();
    Dialog& dialog();
    Console& console();
    // The companion windows.
    Chat& chat();
    Charts& charts();
    Cache& cache();
    Form1& form1();
    Form2& form2();
    Form3& form3();
    Form5& form5();
    lyravo::songtitle& songTitle();

    bool isLoaded(QStringView name) const;
    QList<QWidget*> loadedWindows() const;
    void unload(QStringView name);
    void unload(QWidget* window);
    // Unloads every loaded window except the one named `keep` and the error dialog
    // "Dialog" (names compared without regard to case).
    void unloadAllForms(QStringView keep);

Q_SIGNALS:
    void allUnloaded();
    // A window has just been created and loaded, before its caller uses it.
    void windowLoaded(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    template <typename Window> Window& load();
    QWidget* find(QStringView name) const;
    void beginClosingFor(QWidget* unloading);
    void destroyUnloadedWhenIdle(std::chrono::milliseconds delay = {});

    Platform& platform_;
    QList<QPointer<QWidget>> loaded_;    // in load order
    QList<QPointer<QWidget>> unloading_; // hidden, waiting to be destroyed
    int unloadDepth_ = 0;
    bool closing_ = false;
};

} // namespace lyravo
