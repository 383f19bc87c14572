#pragma once

#include "platform/browser.h"
#include "platform/curldownloads.h"
#include "platform/curlhttp.h"
#include "platform/dbusscreensaver.h"
#include "platform/keystoreregistry.h"
#include "platform/libarchivezip.h"
#include "platform/localmailbox.h"
#include "platform/platform.h"
#include "platform/procprocesses.h"
#include "platform/programsound.h"
#include "platform/qtdialogs.h"
#include "platform/qtshell.h"

#include <memory>

namespace lyravo {

// The real services of a program, owned in one place for the program's lifetime.
class RealPlatform {
public:
    // `applicationTitle` is the title of message boxes that have none of their own.
    explicit RealPlatform(const QString& applicationTitle);
    Platform& services() { return platform_; }
    // Makes the next hosted browser now and starts its engine work (Browser::prepare), so that
    // the window that asks for a browser first finds its page under way.
    void prepareBrowser();

private:
    std::unique_ptr<Browser> takeBrowser();

    CurlHttp http_;
    ProgramSound sound_;
    QtDialogs dialogs_;
    QtShell shell_;
    ProcProcesses processes_;
    CurlDownloads downloads_;
    LibarchiveZip archive_;
    LocalMailbox mailbox_;
    KeyStoreRegistry registry_;
    DBusScreenSaver screenSaver_;
    std::unique_ptr<Browser> prepared_;
    Platform platform_;
};

} // namespace lyravo
