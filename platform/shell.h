#pragma once

#include <QString>
#include <QStringList>

namespace lyravo {

// The user's desktop: other programs and the handlers of web addresses and folders.
class Shell {
public:
    virtual ~Shell() = default;
    // Opens a web address or a folder in the user's programs.
    virtual bool openUrl(const QString& url) = 0;
    // Starts a program and returns without waiting for it.
    virtual bool startProgram(const QString& program, const QStringList& arguments,
                              const QString& workingFolder) = 0;
};

} // namespace lyravo
