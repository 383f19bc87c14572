#include "player/forms.h"

#include "platform/platform.h"
#include "player/mainwindow/frmMain.h"
#include "player/screenkeeper.h"
#include "player/startup/frmSplashscreen.h"
#include "player/windows/Cache.h"
#include "player/windows/Charts.h"
#include "player/windows/Chat.h"
#include "player/windows/Console.h"
#include "player/windows/Dialog.h"
#include "player/windows/Form1.h"
#include "player/windows/Form10.h"
#include "player/windows/Form2.h"
#include "player/windows/Form3.h"
#include "player/windows/Form4.h"
#include "player/windows/Form5.h"
#include "player/windows/Form6.h"
#include "player/windows/Form8.h"
#include "player/windows/Form9.h"
#include "player/windows/songtitle.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QScopedValueRollback>
#include <QThread>
#include <QTimer>

namespace lyravo {

Forms::Forms(Platform& platform)
    : platform_(platform) {
    // A child: it lets the screen blank again as the forms end.
    new ScreenKeeper(*this, platform.screenSaver);
}

Forms::~Forms() {
    // Windows go before the services they use; the last loaded goes first.
    while (!loaded_.isEmpty()) {
        QWidget* w = loaded_.takeLast().data();
        if (w)
            w->removeEventFilter(this);
        delete w;
    }
    for (const QPointer<QWidget>& w : std::as_const(unloading_))
        delete w.data();
}

QString Forms::nameOf(const QMetaObject& windowClass) {
    const QString name = QString::fromLatin1(windowClass.className());
    return name.sliced(name.lastIndexOf(u':') + 1);
}

template <typename Window> Window& Forms::load() {
    if (auto* loaded = find<Window>())
        return *loaded;
    auto* created = new Window(*this);
    created->setObjectName(nameOf(Window::staticMetaObject));
    created->installEventFilter(this);
    loaded_.append(created);
    Q_EMIT windowLoaded(created);
    return *created;
}

template <typename Window> Window* Forms::open() {
    if (auto* loaded = find<Window>())
        return loaded;
    return closing_ ? nullptr : &load<Window>();
}

// Every window class, by its name in the player.
template frmMain* Forms::open<frmMain>();
template frmSplashscreen* Forms::open<frmSplashscreen>();
template Form4* Forms::open<Form4>();
template Form6* Forms::open<Form6>();
template Form8* Forms::open<Form8>();
template Form9* Forms::open<Form9>();
template Form10* Forms::open<Form10>();
template Dialog* Forms::open<Dialog>();
template Console* Forms::open<Console>();
template Chat* Forms::open<Chat>();
template Charts* Forms::open<Charts>();
template Cache* Forms::open<Cache>();
template Form1* Forms::open<Form1>();
template Form2* Forms::open<Form2>();
template Form3* Forms::open<Form3>();
template Form5* Forms::open<Form5>();
template songtitle* Forms::open<songtitle>();

frmMain& Forms::main() {
    return load<frmMain>();
}

frmSplashscreen& Forms::splash() {
    return load<frmSplashscreen>();
}

Form4& Forms::form4() {
    return load<Form4>();
}

Form6& Forms::form6() {
    return load<Form6>();
}

Form8& Forms::form8() {
    return load<Form8>();
}

Form9& Forms::form9() {
    return load<Form9>();
}

Form10& Forms::form10() {
    return load<Form10>();
}

Dialog& Forms::dialog() {
    return load<Dialog>();
}

Console& Forms::console() {
    return load<Console>();
}

Chat& Forms::chat() {
    return load<Chat>();
}

Charts& Forms::charts() {
    return load<Charts>();
}

Cache& Forms::cache() {
    return load<Cache>();
}

Form1& Forms::form1() {
    return load<Form1>();
}

Form2& Forms::form2() {
    return load<Form2>();
}

Form3& Forms::form3() {
    return load<Form3>();
}

Form5& Forms::form5() {
    return load<Form5>();
}

songtitle& Forms::songTitle() {
    return load<lyravo::songtitle>();
}

QWidget* Forms::find(QStringView name) const {
    for (const QPointer<QWidget>& w : loaded_) {
        if (w && w->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return w;
    }
    return nullptr;
}

bool Forms::isLoaded(QStringView name) const {
    return find(name) != nullptr;
}

QList<QWidget*> Forms::loadedWindows() const {
    QList<QWidget*> windows;
    for (const QPointer<QWidget>& w : loaded_) {
        if (w)
            windows.append(w);
    }
    return windows;
}

void Forms::unload(QStringView name) {
    unload(find(name));
}

void Forms::unload(QWidget* window) {
    if (!window || !loaded_.contains(window))
        return;
    beginClosingFor(window);
    // Out of the list first, so that the window's own unload handling, which may unload
    // other windows, never reaches it a second time.
    loaded_.removeAll(window);
    unloading_.append(window);
    {
        const QScopedValueRollback nested(unloadDepth_, unloadDepth_ + 1);
        // The window's unload handling. Sent directly: a close() made while the window is
        // already closing (the unload began with a close from outside) sends no event.
        QCloseEvent close;
        QCoreApplication::sendEvent(window, &close);
        window->hide();
    }
    destroyUnloadedWhenIdle();
    // Unloads nest (a window's unload handling unloads others): the outermost one tells.
    if (unloadDepth_ == 0 && loadedWindows().isEmpty())
        Q_EMIT allUnloaded();
}

// The main window's unload ends the program, whatever started it.
void Forms::beginClosingFor(QWidget* unloading) {
    if (qobject_cast<frmMain*>(unloading))
        closing_ = true;
}

void Forms::unloadAllForms(QStringView keep) {
    for (QWidget* w : loadedWindows()) {
        const QString name = w->objectName();
        if (name.compare(keep, Qt::CaseInsensitive) != 0 &&
            name.compare(u"Dialog", Qt::CaseInsensitive) != 0)
            unload(w);
    }
}

// A window may be unloaded while one of its handlers waits in a nested event loop (a
// dialog, a page-field read); it is destroyed only once every such loop has returned.
void Forms::destroyUnloadedWhenIdle(std::chrono::milliseconds delay) {
    QTimer::singleShot(delay, this, [this] {
        if (QThread::currentThread()->loopLevel() > 1) {
            destroyUnloadedWhenIdle(std::chrono::milliseconds(100));
            return;
        }
        const QList<QPointer<QWidget>> unloaded = std::exchange(unloading_, {});
        for (const QPointer<QWidget>& w : unloaded)
            delete w.data();
    });
}

// A close that does not come from unload() (the window manager, the taskbar, the window's
// own close button) unloads the window.
bool Forms::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Close) {
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && loaded_.contains(w)) {
            event->ignore();
            unload(w);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace lyravo
