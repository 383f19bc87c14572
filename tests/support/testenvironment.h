#pragma once

#include "platform/platform.h"
#include "tests/support/fakearchive.h"
#include "tests/support/fakebrowser.h"
#include "tests/support/fakedialogs.h"
#include "tests/support/fakedownloads.h"
#include "tests/support/fakehttp.h"
#include "tests/support/fakemailbox.h"
#include "tests/support/fakeprocesses.h"
#include "tests/support/fakeregistry.h"
#include "tests/support/fakescreensaver.h"
#include "tests/support/fakeshell.h"
#include "tests/support/fakesound.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace lyravo::test {

// A private program folder and private user folders (config, data, cache, runtime) for
// one test, set through LYRAVO_HOME and the XDG variables while it lives.
class TestProgramFolder {
public:
    TestProgramFolder();
    ~TestProgramFolder();

    QString path() const { return home_.path(); }
    QString file(const QString& relative) const { return path() + u'/' + relative; }
    // Writes a file below the folder, making its folders; the content is taken as it is.
    void write(const QString& relative, const QByteArray& content) const;
    // The bytes of a file below the folder; empty when it cannot be read.
    QByteArray read(const QString& relative) const;
    // A skin folder with its marker file.
    void addSkin(const QString& name) const;

private:
    QTemporaryDir home_;
    QTemporaryDir user_;
    QByteArray savedHome_;
};

// Every file and link below `folder`, as "path=content" and "path->target" (paths relative
// to the folder), sorted: what a test compares to see that nothing else was written.
QStringList folderListing(const QString& folder);

// The web engine's sandbox refuses to run as root; tests running as root turn it off for
// their own process (the player never does).
void allowWebEngineAsRoot();

// Fake services, with every browser the logic creates kept for inspection.
class FakePlatform {
public:
    FakePlatform();
    Platform& services() { return platform_; }
    FakeBrowser& browser(int index = 0) { return *browsers_.at(index); }
    int browserCount() const { return static_cast<int>(browsers_.size()); }

    FakeHttp http;
    FakeSound sound;
    FakeDialogs dialogs;
    FakeShell shell;
    FakeProcesses processes;
    FakeDownloads downloads;
    FakeArchive archive;
    FakeMailbox mailbox;
    FakeRegistry registry;
    FakeScreenSaver screenSaver;

private:
    QList<FakeBrowser*> browsers_;
    Platform platform_;
};

} // namespace lyravo::test
