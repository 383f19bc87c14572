#pragma once

#include "platform/screensaver.h"

#include <QStringList>

namespace lyravo::test {

// Records what the player asks: "inhibit: <reason>" and "release", in order.
class FakeScreenSaver final : public ScreenSaver {
public:
    void inhibit(const QString& reason) override { calls.append(u"inhibit: " + reason); }
    void release() override { calls.append(QStringLiteral("release")); }

    QStringList calls;
};

} // namespace lyravo::test
