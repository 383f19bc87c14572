#include "platform/programsound.h"

#include "common/files.h"

#include <QProcess>

namespace lyravo {

ProgramSound::ProgramSound(QString program)
    : program_(std::move(program)) {}

void ProgramSound::play(const QString& waveFile) {
    if (!FileExists(waveFile))
        return;
    QProcess sound;
    sound.setProgram(program_);
    sound.setArguments({waveFile});
    sound.setStandardInputFile(QProcess::nullDevice());
    sound.setStandardOutputFile(QProcess::nullDevice());
    sound.startDetached();
}

} // namespace lyravo
