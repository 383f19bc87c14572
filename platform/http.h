#pragma once

#include <QByteArray>
#include <QString>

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
};

} // namespace lyravo
