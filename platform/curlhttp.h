#pragma once

#include "platform/http.h"

#include <chrono>

namespace lyravo {

// The request object's time-outs: 60 s to connect, 30 s without receiving anything. A server
// that keeps trickling bytes is cut off by the overall limit, so no request waits forever.
struct HttpTimeouts {
    std::chrono::milliseconds connect{60'000};
    std::chrono::milliseconds receive{30'000};
    std::chrono::milliseconds total{180'000};
};

// libcurl easy interface: redirects followed, TLS verified, no headers of our own.
class CurlHttp final : public Http {
public:
    explicit CurlHttp(HttpTimeouts timeouts = {});
    std::optional<HttpResponse> get(const QString& url) override;

private:
    HttpTimeouts timeouts_;
};

} // namespace lyravo
