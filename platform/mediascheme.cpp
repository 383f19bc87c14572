#include "platform/mediascheme.h"

#include <QFile>
#include <QMimeDatabase>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

namespace lyravo {

void registerMediaScheme() {
    QWebEngineUrlScheme scheme(kMediaScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    // Secure, so an HTTP page may embed it; CORS-enabled, so media elements may read it.
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled);
    QWebEngineUrlScheme::registerScheme(scheme);
}

MediaSchemeHandler::MediaSchemeHandler(FileFor fileFor, QObject* parent)
    : QWebEngineUrlSchemeHandler(parent)
    , fileFor_(std::move(fileFor)) {}

void MediaSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
    if (job->requestMethod() != "GET") {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    const QString path = fileFor_(job->requestUrl(), job->initiator());
    // The job owns the file; the engine reads it at its own pace and seeks it for the byte
    // ranges a media element asks for.
    auto* file = path.isEmpty() ? nullptr : new QFile(path, job);
    if (!file || !file->open(QIODevice::ReadOnly)) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    const QByteArray type = QMimeDatabase().mimeTypeForFile(path).name().toUtf8();
    job->reply(type, file);
}

} // namespace lyravo
