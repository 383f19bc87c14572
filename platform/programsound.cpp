#include "platform/programsound.h"

#include "common/files.h"

#include <QFile>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <system_error>
#include <thread>

extern char** environ;

namespace lyravo {

ProgramSound::ProgramSound(QString program)
    : program_(std::move(program)) {}

// posix_spawn, not a fork of the player: copying the mappings of a process that holds a web
// engine took the window thread about 30 ms, at the start and at each reload.
void ProgramSound::play(const QString& waveFile) {
    if (!FileExists(waveFile))
        return;
    QByteArray program = QFile::encodeName(program_);
    QByteArray file = QFile::encodeName(waveFile);
    char* arguments[] = {program.data(), file.data(), nullptr};
    posix_spawn_file_actions_t streams;
    posix_spawn_file_actions_init(&streams);
    posix_spawn_file_actions_addopen(&streams, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&streams, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int failed =
        posix_spawn(&child, program.constData(), &streams, nullptr, arguments, environ);
    posix_spawn_file_actions_destroy(&streams);
    if (failed != 0)
        return;
    // The sound plays to its end even when the player ends first; until then the player reaps
    // it on a thread of its own, so that nothing waits for it.
    try {
        std::thread([child] { ::waitpid(child, nullptr, 0); }).detach();
    } catch (const std::system_error&) {
        // No thread to spare: the ended sound program stays a zombie until the player ends.
    }
}

} // namespace lyravo
