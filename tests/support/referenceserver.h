#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace lyravo::test {

// The reference server as a process of its own, on a free loopback port, logging every
// request ("METHOD\tTARGET\tUSER-AGENT") into a file.
// Server arguments that make the developer bench of host calls and fields the start page,
// for tests that drive the page by hand or read its call log.
inline QStringList benchStartPage() {
    return {QStringLiteral("--start-page"), QStringLiteral("bench")};
}

class ReferenceServer {
public:
    // `program` is the server's executable; `logFile` receives the request log.
    ReferenceServer(const QString& program, const QString& logFile,
                    const QStringList& arguments = {});
    ~ReferenceServer();

    bool isRunning() const { return !base_.isEmpty() && process_.state() == QProcess::Running; }
    // How the server ended, for a failure message; empty while it runs.
    QString howItEnded() const;
    // "http://127.0.0.1:<port>"
    const QString& base() const { return base_; }
    QStringList logLines() const;
    // install.ini content that points both servers of the installation here.
    QByteArray installSettings() const;
    // Switches the server's update answers: a POST of `form` ("force=&now=on") to the
    // control route, as the server's own address. The answer's status, 0 when none came.
    int switchUpdates(const QByteArray& form) const;

private:
    QProcess process_;
    QString logFile_;
    QString base_;
};

} // namespace lyravo::test
