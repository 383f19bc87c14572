#pragma once

#include "player/bridge/transport.h"
#include "player/forms.h"
#include "player/mainwindow/frmMain.h"
#include "tests/support/playerfixture.h"

#include <QTest>

namespace lyravo::test {

// One thing that happens to a polled player, as the screen keeper's tests write it: the page
// announcing "playmode X"; a transport control pressed ("play", "pause", "stop", "back",
// "forward"); the page being left ("navigate"); the player's page completed again ("new
// page"); the main window unloaded ("close").
inline void screenKeeperStep(PolledPlayer& player, const QString& what) {
    using enum Transport;
    if (what.startsWith(u"playmode "))
        player.command(QStringLiteral("playmode"), what.mid(9));
    else if (what == u"play")
        pressTransport(player.main(), Play);
    else if (what == u"pause")
        pressTransport(player.main(), Pause);
    else if (what == u"stop")
        pressTransport(player.main(), Stop);
    else if (what == u"back")
        pressTransport(player.main(), Back);
    else if (what == u"forward")
        pressTransport(player.main(), Forward);
    else if (what == u"navigate")
        Q_EMIT player.browser().beforeNavigate(QStringLiteral("https://example.org/elsewhere"));
    else if (what == u"new page")
        player.completePage();
    else if (what == u"close")
        player.forms.unload(&player.main());
    else
        QFAIL(qPrintable(u"unknown step " + what));
}

} // namespace lyravo::test
