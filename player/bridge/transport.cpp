#include "player/bridge/transport.h"

#include "common/scriptquote.h"
#include "platform/page.h"
#include "player/mainwindow/frmMain.h"

#include <QTimer>

namespace lyravo {
namespace {

QStringView pageFunction(Transport control) {
    switch (control) {
    case Transport::Back:
        return u"getPrevPlaylist";
    case Transport::Play:
        return u"play";
    case Transport::Pause:
        return u"pause";
    case Transport::Stop:
        return u"stop";
    case Transport::Forward:
        return u"getNextPlaylist";
    }
    Q_UNREACHABLE();
}

} // namespace

void pressTransport(frmMain& main, Transport control) {
    main.page().runScript(scriptCall(pageFunction(control)));
    Q_EMIT main.transportPressed(control);
}

void setPageVolume(frmMain& main, const QString& value) {
    main.page().runScript(scriptCall(u"setVolume", {value}));
}

void exitPlayer(frmMain& main) {
    main.Timer1->stop();
    main.close();
}

} // namespace lyravo
