#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>
#include <optional>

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
    // True while the process is one of the current user's and has not ended; one that has
    // ended but has not been reaped yet counts as ended.
    virtual bool isRunning(qint64 id) = 0;
    // Starts a program detached in `workingFolder`, its input and output on /dev/null, so that
    // nobody who reads this program's output to the end waits for it; its id, or none.
    virtual std::optional<qint64> startDetached(const QString& program,
                                                const QString& workingFolder) = 0;
    // Runs a program with no window and returns once it has ended. The arguments reach it
    // as a list, so no shell ever reads them; it runs in `workingFolder` with no input and
    // its output discarded. While it runs, the calling thread handles its events (timers,
    // the window) by waiting on the process's own events, using no processor time itself.
    // `started` gets the process id once it runs, for terminate(). False when the program
    // could not be started; its exit status is not looked at.
    virtual bool runHiddenAndWait(const QString& program, const QStringList& arguments,
                                  const QString& workingFolder,
                                  const std::function<void(qint64 id)>& started) = 0;
};

} // namespace lyravo
