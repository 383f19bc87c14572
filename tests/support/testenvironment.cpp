/*
 * Gives tests a surrounding of their own: temporary program and user folders reached through
 * environment variables, fake services in place of the real ones, and a folder listing to compare
 * before and after. The folder object has to exist before the code under test reads those
 * variables.
 */
#include "tests/support/testenvironment.h"

#include "common/files.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace lyravo::test {

// The old LYRAVO_HOME is saved in the initializer, before the body replaces it.
TestProgramFolder::TestProgramFolder()
    : savedHome_(qgetenv("LYRAVO_HOME")) {
    qputenv("LYRAVO_HOME", home_.path().toUtf8());
    for (const char* name :
         {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
        const QString folder = user_.path() + u'/' + QString::fromLatin1(name);
        QDir().mkpath(folder);
        // The runtime folder must be the user's alone, or Qt and the mailbox refuse it.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv(name, folder.toUtf8());
    }
}

TestProgramFolder::~TestProgramFolder() {
    // A null value means the variable was not set at all, which differs from set but empty, so it
    // is removed again.
    if (savedHome_.isNull())
        qunsetenv("LYRAVO_HOME");
    else
        qputenv("LYRAVO_HOME", savedHome_);
}

void TestProgramFolder::write(const QString& relative, const QByteArray& content) const {
    const QString target = file(relative);
    QDir().mkpath(QFileInfo(target).path());
    QFile out(target);
    if (out.open(QIODevice::WriteOnly))
        out.write(content);
}

QByteArray TestProgramFolder::read(const QString& relative) const {
    return readFile(file(relative)).value_or(QByteArray());
}

void TestProgramFolder::addSkin(const QString& name) const {
    write(u"skins/" + name + u"/settings.ini", "[skin]\r\n");
}

QStringList folderListing(const QString& folder) {
    QStringList found;
    // System brings in links whose target is missing, and Hidden brings in dot files.
    QDirIterator it(folder, QDir::Files | QDir::System | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info = it.nextFileInfo();
        const QString relative = QDir(folder).relativeFilePath(info.filePath());
        // Links are handled first, because opening one would record the content of its target.
        if (info.isSymLink()) {
            found.append(relative + u"->" + info.symLinkTarget());
        } else {
            QFile file(info.filePath());
            file.open(QIODevice::ReadOnly);
            found.append(relative + u'=' + QString::fromUtf8(file.readAll()));
        }
    }
    // The iterator's order depends on the file system, so two listings compare only once sorted.
    found.sort();
    return found;
}

void allowWebEngineAsRoot() {
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

// The factory gives each browser to its caller and keeps a plain pointer, so browser() is valid
// only while that owner keeps the browser alive.
FakePlatform::FakePlatform()
    : platform_{http,
                sound,
                dialogs,
                shell,
                processes,
                [this] {
                    auto browser = std::make_unique<FakeBrowser>();
                    browsers_.append(browser.get());
                    return std::unique_ptr<Browser>(std::move(browser));
                },
                downloads,
                archive,
                mailbox,
                registry,
                screenSaver} {}

} // namespace lyravo::test
