#pragma once

#include "platform/downloads.h"

#include <QHash>
#include <QStringList>

namespace lyravo::test {

// Answers the local path scripted per URL; an unscripted URL fails, as a server that is down.
// No file is made: a test that needs the downloaded file writes it itself.
class FakeDownloads final : public Downloads {
public:
    QString downloadFile(const QString& url) override {
        requests.append(url);
        return answers.value(url);
    }

    QHash<QString, QString> answers;
    QStringList requests;
};

} // namespace lyravo::test
