/*
 * Runs the real player inside the test process against a reference server and reads results out of
 * its pages. A session starts the server, writes the program folder from its settings and pairs
 * the real services with fake dialogs. Windows are then made on those services, and loading the
 * splash brings up the main window. Stopping drops the windows but keeps server and services, so
 * the player can start again. Script results come back through a hidden form field, which needs a
 * page with the form "player".
 */
#include "tests/support/e2esession.h"

#include "platform/page.h"
#include "platform/platform.h"
#include "platform/realplatform.h"
#include "player/bridge/mediaserving.h"
#include "player/forms.h"
#include "player/mainwindow/frmMain.h"
#include "player/startup/frmSplashscreen.h"

#include "tests/support/testenvironment.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

namespace lyravo::test {

frmMain* startPlayer(Forms& forms, int timeoutMs) {
    forms.splash().load();
    // Becomes null if the player unloads itself, which ends the wait early and makes the result
    // nullptr.
    QPointer<frmMain> main(&forms.main());
    if (!QTest::qWaitFor([&] { return !main || main->isVisible(); }, timeoutMs))
        return nullptr;
    return main;
}

Platform withDialogs(Platform& real, Dialogs& dialogs) {
    // The values are matched by position, so they must keep the order of Platform's fields.
    return Platform{real.http,      real.sound,         dialogs,         real.shell,
                    real.processes, real.createBrowser, real.downloads,  real.archive,
                    real.mailbox,   real.registry,      real.screenSaver};
}

QString evaluate(Page& page, const QString& expression) {
    // The field is made once and then reused. The expression is pasted into String(...), so it
    // must be a single expression: "1+1" reads back as "2".
    page.runScript(u"(function(){var f=document.forms.player;if(!f)return;"
                   u"var e=f.elements.e2e;if(!e){e=document.createElement('input');"
                   u"e.type='hidden';e.name='e2e';f.appendChild(e);}"
                   u"e.value=String(" +
                   expression + u");})()");
    return page.readField(QStringLiteral("player"), QStringLiteral("e2e"));
}

RealPlayerSession::RealPlayerSession(const TestProgramFolder& folder, const QString& serverProgram,
                                     const QStringList& serverArguments)
    : server_(std::make_unique<ReferenceServer>(
          serverProgram, folder.file(QStringLiteral("server.log")), serverArguments)) {
    // Needs the server already set up, because install.ini is made from its settings.
    folder.write(QStringLiteral("install.ini"), server_->installSettings());
    folder.write(QStringLiteral("settings.lyv"), "[settings]\r\nskin=default\r\n");
    folder.addSkin(QStringLiteral("default"));
    folder.write(QStringLiteral("My Lyravo Playlists/.keep"), QByteArray());
    real_ = std::make_unique<RealPlatform>(QStringLiteral("Lyravo Player"));
    services_ = std::make_unique<Platform>(withDialogs(real_->services(), dialogs));
}

RealPlayerSession::~RealPlayerSession() {
    stop();
}

Forms& RealPlayerSession::makeForms(bool serveMedia) {
    forms_ = std::make_unique<Forms>(*services_);
    main_ = nullptr;
    if (serveMedia)
        serveHandedOverMedia(*forms_);
    return *forms_;
}

frmMain* RealPlayerSession::start(bool serveMedia) {
    // Windows from an earlier makeForms() are kept, and `serveMedia` then has no effect.
    if (!forms_)
        makeForms(serveMedia);
    main_ = startPlayer(*forms_);
    return main_;
}

bool RealPlayerSession::stop() {
    if (!forms_)
        return true;
    bool gone = forms_->loadedWindows().isEmpty();
    if (!gone) {
        // Set up before closing, so that a signal sent during close() is counted; waiting for it
        // afterwards would run into the ten-second limit.
        QSignalSpy ended(forms_.get(), &Forms::allUnloaded);
        if (main_)
            main_->close();
        else
            forms_->unloadAllForms(QString());
        gone = ended.count() == 1 || forms_->loadedWindows().isEmpty() || ended.wait(10000);
    }
    forms_.reset();
    main_ = nullptr;
    return gone;
}

QString probeMedia(Page& page, const QString& path, int timeoutMs) {
    // The handlers are set before the address, so no event is missed. Percent-encoding also covers
    // quotes, so a path can't end the script's string; slashes stay.
    evaluate(page, u"(function(){window.probe='';var a=new Audio();"
                   u"a.onloadedmetadata=function(){probe='served'};"
                   u"a.onerror=function(){probe='refused'};a.src='lyravo-media:" +
                       QString::fromUtf8(QUrl::toPercentEncoding(path, "/")) + u"';})()");
    QString result;
    const bool answered = QTest::qWaitFor(
        [&] {
            result = evaluate(page, QStringLiteral("window.probe"));
            return !result.isEmpty();
        },
        timeoutMs);
    return answered ? result : QStringLiteral("no answer");
}

} // namespace lyravo::test
