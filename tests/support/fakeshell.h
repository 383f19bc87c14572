/*
 * Opens and starts nothing: it lists what was asked for, in order, and lets the test choose
 * whether program starts succeed.
 */
#pragma once

#include "platform/shell.h"

#include <QList>

namespace lyravo::test {

struct StartedProgram {
    QString program;
    QStringList arguments;
    QString workingFolder;
};

class FakeShell final : public Shell {
public:
    bool openUrl(const QString& url) override {
        opened.append(url);
        return true;
    }
    bool startProgram(const QString& program, const QStringList& arguments,
                      const QString& workingFolder) override {
        started.append({program, arguments, workingFolder});
        // The attempt is recorded either way, so the list also holds starts that were answered
        // with false.
        return startSucceeds;
    }

    QStringList opened;
    QList<StartedProgram> started;
    bool startSucceeds = true;
};

} // namespace lyravo::test
