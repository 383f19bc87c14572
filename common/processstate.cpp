#include "common/processstate.h"

#include <QByteArray>
#include <QFile>

#include <limits>

#include <sys/types.h>

namespace lyravo {
namespace {

// "pid (name) S ...": the state follows the name's closing parenthesis; Z and X are ended.
bool hasEnded(const QByteArray& statLine) {
    const qsizetype nameEnd = statLine.lastIndexOf(')');
    if (nameEnd < 0 || statLine.size() <= nameEnd + 2)
        return true;
    const char state = statLine.at(nameEnd + 2);
    return state == 'Z' || state == 'X';
}

} // namespace

bool processRunning(qint64 id) {
    if (id <= 0 || id > std::numeric_limits<pid_t>::max())
        return false;
    QFile stat(QLatin1StringView("/proc/") + QString::number(id) + QLatin1StringView("/stat"));
    return stat.open(QIODevice::ReadOnly) && !hasEnded(stat.readLine());
}

} // namespace lyravo
