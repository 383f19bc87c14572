/*
 * Shell on top of Qt's static desktop and process calls, so it holds no state.
 */
#pragma once

#include "platform/shell.h"

namespace lyravo {

class QtShell final : public Shell {
public:
    bool openUrl(const QString& url) override;
    bool startProgram(const QString& program, const QStringList& arguments,
                      const QString& workingFolder) override;
};

} // namespace lyravo
