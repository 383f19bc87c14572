/*
 * Brings the encoder up in a fixed order: platform choice, QApplication, install settings, then
 * the window and the event loop. Refused settings end the run with status 1 before any window
 * exists. The dialogs, shell and processes are locals declared ahead of the window, so they
 * outlive it.
 */
#include "common/installsettings.h"
#include "common/platformchoice.h"
#include "common/programfolder.h"
#include "common/programnames.h"
#include "encoder/Form1.h"
#include "encoder/encoding.h"
#include "platform/procprocesses.h"
#include "platform/qtdialogs.h"
#include "platform/qtshell.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

int main(int argc, char* argv[]) {
    lyravo::choosePlatform();
    QApplication app(argc, argv);
    QApplication::setApplicationName(lyravo::programs::kEncoder.toString());

    lyravo::QtDialogs dialogs(lyravo::encoder::kTitle.toString());
    // The upload link and the background's digest come from install.ini: one that others can
    // change is not used, and the encoder does not start on it.
    const lyravo::InstallSettings install = lyravo::readInstallSettings(lyravo::programFolder());
    if (install.refused()) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(lyravo::programs::kEncoder.toString()),
                     qPrintable(install.refusal));
        dialogs.messageBox(nullptr, install.refusal, lyravo::MessageButtons::Ok,
                           lyravo::MessageIcon::Critical, QString());
        return 1;
    }
    lyravo::QtShell shell;
    lyravo::ProcProcesses processes;
    // The last service ends the process on the spot, and Form1::Cancel calls it as its final step.
    // std::_Exit runs no destructors or exit handlers, so buffered output has to be flushed first.
    lyravo::encoder::Form1 window({dialogs, shell, processes, [] {
                                       std::fflush(nullptr);
                                       std::_Exit(0);
                                   }});
    window.show();
    return QApplication::exec();
}
