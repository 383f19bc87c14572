#include "player/forms.h"

#include "player/startup/frmMain.h"
#include "player/startup/frmSplashscreen.h"
#include "player/windows/Form4.h"

namespace lyravo {

Forms::Forms(Platform& platform)
    : platform_(platform) {}

Forms::~Forms() {
    // Windows go before the services they use; the last loaded goes first.
    while (!loaded_.isEmpty())
        delete loaded_.takeLast().data();
    for (const QPointer<QWidget>& w : std::as_const(unloading_))
        delete w.data();
}

template <typename Window> Window& Forms::window(QStringView name) {
    if (QWidget* loaded = find(name))
        return static_cast<Window&>(*loaded);
    auto* created = new Window(*this);
    created->setObjectName(name.toString());
    loaded_.append(created);
    return *created;
}

frmMain& Forms::main() {
    return window<frmMain>(u"frmMain");
}

frmSplashscreen& Forms::splash() {
    return window<frmSplashscreen>(u"frmSplashscreen");
}

Form4& Forms::form4() {
    return window<Form4>(u"Form4");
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
    QWidget* w = find(name);
    if (!w)
        return;
    loaded_.removeAll(w);
    unloading_.append(w);
    w->hide();
    w->deleteLater();
    if (loadedWindows().isEmpty())
        Q_EMIT allUnloaded();
}

void Forms::unloadAllExcept(QStringView except) {
    for (QWidget* w : loadedWindows()) {
        if (w->objectName().compare(except, Qt::CaseInsensitive) != 0)
            unload(w->objectName());
    }
}

} // namespace lyravo
