#pragma once

#include "platform/http.h"

#include <chrono>

namespace lyravo {

// The request object's time-outs: 60 s to connect, 30 s without receiving anything.
struct HttpTimeouts {
    std::chrono::milliseconds connect{60'000};
    std::chrono::milliseconds receive{30'000};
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
