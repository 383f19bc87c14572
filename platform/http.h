#pragma once

#include <QByteArray>
#include <QString>

#include <QFuture>

#include <optional>

namespace lyravo {

struct HttpResponse {
    int status = 0;
    QByteArray body;
};

// Synchronous HTTP GET on the calling (window) thread, as the system expects.
class Http {
public:
    virtual ~Http() = default;
    // Status and body of the answer; nothing when no answer arrived (refused, timed out,
    // bad address).
    virtual std::optional<HttpResponse> get(const QString& url) = 0;

    // The same GET without holding the window thread: the answer comes in the future, which
    // can be asked whether it has come. This default asks at once, on the caller's thread, and
    // gives a future that has its answer, which is all a scripted answer needs.
    virtual QFuture<std::optional<HttpResponse>> getInBackground(const QString& url) {
        return QtFuture::makeReadyFuture(get(url));
    }
};

} // namespace lyravo
