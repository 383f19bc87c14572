#include "platform/curlhttp.h"

#include "platform/curlrequest.h"

#include <algorithm>
#include <memory>

namespace lyravo {
namespace {

size_t appendBody(char* data, size_t size, size_t count, void* target) {
    static_cast<QByteArray*>(target)->append(data, static_cast<qsizetype>(size * count));
    return size * count;
}

} // namespace

CurlHttp::CurlHttp(HttpTimeouts timeouts)
    : timeouts_(timeouts) {}

std::optional<HttpResponse> CurlHttp::get(const QString& url) {
    const QByteArray address = url.toUtf8();
    const CurlHandle curl = newGetRequest(address, timeouts_.connect);
    if (!curl)
        return std::nullopt;
    HttpResponse response;
    CURL* h = curl.get();
    // "Nothing received for the receive time-out" as a speed floor of one byte per period.
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME,
                     std::max(1L, static_cast<long>(timeouts_.receive.count() / 1000)));
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(timeouts_.total.count()));
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &appendBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &response.body);
    if (curl_easy_perform(h) != CURLE_OK)
        return std::nullopt;
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    response.status = static_cast<int>(status);
    return response;
}

} // namespace lyravo
