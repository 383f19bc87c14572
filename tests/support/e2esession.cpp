#include "tests/support/e2esession.h"

#include "platform/page.h"
#include "platform/platform.h"
#include "player/forms.h"
#include "player/mainwindow/frmMain.h"
#include "player/startup/frmSplashscreen.h"

#include <QPointer>
#include <QTest>

namespace lyravo::test {

frmMain* startPlayer(Forms& forms, int timeoutMs) {
    forms.splash().load();
    QPointer<frmMain> main(&forms.main());
    if (!QTest::qWaitFor([&] { return !main || main->isVisible(); }, timeoutMs))
        return nullptr;
    return main;
}

Platform withDialogs(Platform& real, Dialogs& dialogs) {
    return Platform{real.http,          real.sound,     dialogs,      real.shell,   real.processes,
                    real.createBrowser, real.downloads, real.archive, real.mailbox, real.registry};
}

QString evaluate(Page& page, const QString& expression) {
    page.runScript(u"(function(){var f=document.forms.player;if(!f)return;"
                   u"var e=f.elements.e2e;if(!e){e=document.createElement('input');"
                   u"e.type='hidden';e.name='e2e';f.appendChild(e);}"
                   u"e.value=String(" +
                   expression + u");})()");
    return page.readField(QStringLiteral("player"), QStringLiteral("e2e"));
}

} // namespace lyravo::test
