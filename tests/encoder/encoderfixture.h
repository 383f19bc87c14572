#pragma once

#include "encoder/Form1.h"
#include "encoder/encoding.h"
#include "tests/support/fakedialogs.h"
#include "tests/support/fakeprocesses.h"
#include "tests/support/fakeshell.h"
#include "tests/support/testenvironment.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QString>

#include <memory>

namespace lyravo::test {

// A program folder with the encoder's shipped files as the build stages them: the
// background, its digest in install.ini, the default cover and the empty output folder.
class EncoderFolder {
public:
    EncoderFolder() {
        const QString staged = QStringLiteral(LYRAVO_STAGED_PROGRAM_DIR);
        for (const QString& name : {QStringLiteral("tools/recoder.dll"),
                                    QStringLiteral("default.png"), QStringLiteral("install.ini")})
            folder.write(name, readStaged(staged + u'/' + name));
        QDir().mkpath(folder.file(QStringLiteral("output")));
    }

    QString path() const { return folder.path(); }
    QString file(const QString& relative) const { return folder.file(relative); }
    // The working files of the run that are in the folder now.
    QStringList workingFilesLeft() const {
        QStringList left;
        for (const QString& name : encoder::workingFiles())
            if (QFile::exists(file(name)))
                left.append(name);
        return left;
    }
    // A picture of one colour.
    void writePicture(const QString& path, QSize size, QColor colour,
                      const char* format = "PNG") const {
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(colour);
        QDir().mkpath(QFileInfo(path).path());
        picture.save(path, format);
    }

    TestProgramFolder folder;

private:
    static QByteArray readStaged(const QString& path) {
        QFile in(path);
        in.open(QIODevice::ReadOnly);
        return in.readAll();
    }
};

// The encoder's window in its folder, with fakes for the user's answers and the processes, as
// the tests that look at the window itself need it.
class EncoderWindow {
public:
    EncoderWindow()
        : window({dialogs, shell, processes, [] {}}) {}

    EncoderFolder folder;
    FakeDialogs dialogs;
    FakeShell shell;
    FakeProcesses processes;
    encoder::Form1 window;
};

// Colours compare within what a lossy video codec keeps.
inline bool nearColour(QColor a, QColor b, int tolerance = 40) {
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance &&
           qAbs(a.blue() - b.blue()) <= tolerance;
}

} // namespace lyravo::test
