#pragma once

#include "platform/curlrequest.h"
#include "platform/downloads.h"
#include "platform/http.h"

#include <chrono>

namespace lyravo {

// The request object's time-outs: 60 s to connect, 30 s without receiving anything. The GETs
// fetch short texts (the country lookup, the update check's status files), so they share the
// bounds of a small text download: a server that keeps trickling bytes is cut off by the
// overall limit, and a body past the largest size is no answer, so no request waits for ever
// or fills the memory.
struct HttpLimits {
    std::chrono::milliseconds connect{60'000};
    std::chrono::milliseconds receive{30'000};
    std::chrono::milliseconds total{kSmallTextDownload.total};
    qint64 largestBody = kSmallTextDownload.largestFile;
};

// libcurl easy interface: redirects followed (never from https to http), TLS verified, no
// headers of our own. The requests of one object go over one handle, which keeps its
// connections open: the update check's four questions to one server then cost one connection
// and one TLS handshake, not four. So an object answers on one thread, one request at a time.
class CurlHttp final : public Http {
public:
    explicit CurlHttp(HttpLimits limits = {});
    std::optional<HttpResponse> get(const QString& url) override;
    // On a thread of its own, so the window thread goes on (the web engine starts meanwhile).
    QFuture<std::optional<HttpResponse>> getInBackground(const QString& url) override;

private:
    CURL* requestHandle(const CurlLibrary& lib, const QByteArray& address);

    HttpLimits limits_;
    CurlHandle handle_; // made at the first request: libcurl is loaded only then
};

} // namespace lyravo
