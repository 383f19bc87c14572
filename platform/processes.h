#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

namespace lyravo {

struct ProcessEntry {
    qint64 id = 0;
    QString executableName; // file name of the executable, without its folder
};

// The running programs of the current user; other users' processes are never seen.
class Processes {
public:
    virtual ~Processes() = default;
    // The current user's processes, in ascending id order.
    virtual QList<ProcessEntry> list() = 0;
    // Ends the process at once; false when it could not be signalled.
    virtual bool terminate(qint64 id) = 0;
};

} // namespace lyravo
