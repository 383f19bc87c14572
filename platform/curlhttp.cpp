#include "platform/curlhttp.h"

#include "platform/curlrequest.h"

#include <QObject>
#include <QPromise>
#include <QThread>

#include <algorithm>
#include <memory>

namespace lyravo {
namespace {

// The body being received and how large it may grow.
struct CappedBody {
    QByteArray& body;
    qint64 largest;
};

size_t appendBody(char* data, size_t size, size_t count, void* target) {
    auto* capped = static_cast<CappedBody*>(target);
    const auto bytes = static_cast<qint64>(size * count);
    // Any other count than the one given makes libcurl abort the transfer.
    if (bytes > capped->largest - capped->body.size())
        return 0;
    capped->body.append(data, static_cast<qsizetype>(bytes));
    return size * count;
}

} // namespace

CurlHttp::CurlHttp(HttpLimits limits)
    : limits_(limits) {}

// The reset drops every option of the last request but keeps the open connections.
CURL* CurlHttp::requestHandle(const CurlLibrary& lib, const QByteArray& address) {
    if (handle_)
        lib.easy_reset(handle_.get());
    else
        handle_.reset(lib.easy_init());
    if (handle_)
        setUpGetRequest(lib, handle_.get(), address, limits_.connect);
    return handle_.get();
}

std::optional<HttpResponse> CurlHttp::get(const QString& url) {
    const CurlLibrary* library = curlLibrary();
    if (!library)
        return std::nullopt;
    const CurlLibrary& lib = *library;
    const QByteArray address = url.toUtf8();
    CURL* h = requestHandle(lib, address);
    if (!h)
        return std::nullopt;
    HttpResponse response;
    // "Nothing received for the receive time-out" as a speed floor of one byte per period.
    lib.easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    lib.easy_setopt(h, CURLOPT_LOW_SPEED_TIME,
                    std::max(1L, static_cast<long>(limits_.receive.count() / 1000)));
    // libcurl reads 0 as "no limit".
    lib.easy_setopt(h, CURLOPT_TIMEOUT_MS, std::max(1L, static_cast<long>(limits_.total.count())));
    CappedBody capped{response.body, limits_.largestBody};
    lib.easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits_.largestBody));
    lib.easy_setopt(h, CURLOPT_WRITEFUNCTION, &appendBody);
    lib.easy_setopt(h, CURLOPT_WRITEDATA, &capped);
    if (lib.easy_perform(h) != CURLE_OK)
        return std::nullopt;
    long status = 0;
    lib.easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    response.status = static_cast<int>(status);
    return response;
}

QFuture<std::optional<HttpResponse>> CurlHttp::getInBackground(const QString& url) {
    auto promise = std::make_shared<QPromise<std::optional<HttpResponse>>>();
    promise->start();
    QFuture<std::optional<HttpResponse>> answer = promise->future();
    QThread* worker = QThread::create([limits = limits_, url, promise] {
        CurlHttp http(limits);
        promise->addResult(http.get(url));
        promise->finish();
    });
    QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
    return answer;
}

} // namespace lyravo
