#include "encoder/Form1.h"
#include "encoder/encoding.h"
#include "platform/procprocesses.h"
#include "platform/qtdialogs.h"
#include "platform/qtshell.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("lyravo-encoder"));

    lyravo::QtDialogs dialogs(lyravo::encoder::kTitle.toString());
    lyravo::QtShell shell;
    lyravo::ProcProcesses processes;
    lyravo::encoder::Form1 window({dialogs, shell, processes, [] {
                                       std::fflush(nullptr);
                                       std::_Exit(0);
                                   }});
    window.show();
    return QApplication::exec();
}
