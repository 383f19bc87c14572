/*
 * Runs the reference server as a child process and lets a test read its request log, point an
 * installation at it and switch its update answers. The constructor blocks until the server prints
 * its address or the wait fails, and keeps the address in base_. An empty base_ marks a server
 * that never came up, which is what isRunning and howItEnded go by. The destructor ends the
 * process.
 */
#include "tests/support/referenceserver.h"

#include <QFile>
#include <QRegularExpression>
#include <QUrl>

#include <httplib.h>

namespace lyravo::test {

ReferenceServer::ReferenceServer(const QString& program, const QString& logFile,
                                 const QStringList& arguments)
    : logFile_(logFile) {
    // Port 0 leaves the choice of a free port to the system, so the real one is known only from
    // the server's output.
    process_.start(program, QStringList{QStringLiteral("--port"), QStringLiteral("0"),
                                        QStringLiteral("--log"), logFile} +
                                arguments);
    if (!process_.waitForStarted() || !process_.waitForReadyRead(10000))
        return;
    const QRegularExpressionMatch listening =
        QRegularExpression(QStringLiteral("listening on (http://127\\.0\\.0\\.1:\\d+)"))
            .match(QString::fromUtf8(process_.readAllStandardOutput()));
    if (listening.hasMatch())
        base_ = listening.captured(1);
}

ReferenceServer::~ReferenceServer() {
    process_.terminate();
    // The server gets five seconds to end by itself before it is killed.
    if (!process_.waitForFinished(5000)) {
        process_.kill();
        process_.waitForFinished();
    }
}

QString ReferenceServer::howItEnded() const {
    if (isRunning())
        return {};
    if (base_.isEmpty())
        return QStringLiteral("it did not start");
    if (process_.exitStatus() == QProcess::CrashExit)
        return QStringLiteral("it was killed by a signal");
    return QStringLiteral("it exited with code %1").arg(process_.exitCode());
}

QStringList ReferenceServer::logLines() const {
    QFile file(logFile_);
    // A log that cannot be opened looks the same as one without requests.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

QByteArray ReferenceServer::installSettings() const {
    return "[servers]\r\nplayer=" + base_.toUtf8() + "\r\nsite=" + base_.toUtf8() + "\r\n";
}

int ReferenceServer::switchUpdates(const QByteArray& form) const {
    const QUrl base(base_);
    httplib::Client client(base.host().toStdString(), base.port());
    const httplib::Result answer =
        client.Post("/v2/control/update", form.toStdString(), "application/x-www-form-urlencoded");
    return answer ? answer->status : 0;
}

} // namespace lyravo::test
