/*
 * Loads libcurl at run time, keeps its function table for the rest of the process and sets up
 * handles for GET requests with it. The first call of curlLibrary() does the loading and its
 * outcome is kept, so a failed load is not tried again. newGetRequest() passes a new handle to
 * setUpGetRequest(), which asks redirectProtocolsFor() how far redirects may go.
 */
#include "platform/curlrequest.h"

#include <QLoggingCategory>

#include <optional>

#include <dlfcn.h>

namespace lyravo {
namespace {

Q_LOGGING_CATEGORY(lcCurl, "lyravo.curl", QtWarningMsg)

// The library's name as the development package links it (libcurl4-openssl-dev).
constexpr char kCurlLibraryName[] = "libcurl.so.4";

// The cast takes its type from the field being filled, so nothing checks that `name` belongs to
// that field: a wrong pair compiles and fails only when called.
template <typename Function> bool bind(void* library, Function& function, const char* name) {
    function = reinterpret_cast<Function>(::dlsym(library, name));
    return function != nullptr;
}

// Kept loaded for the rest of the process: handles of it may live on any thread.
std::optional<CurlLibrary> loadCurl() {
    // RTLD_NOW resolves the library's symbols here, so an unresolved one fails the load instead of
    // a later transfer.
    void* library = ::dlopen(kCurlLibraryName, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        qCWarning(lcCurl) << "libcurl could not be loaded:" << ::dlerror();
        return std::nullopt;
    }
    CurlLibrary curl{};
    // The chain stops at the first missing function, so dlerror() below reports that one.
    const bool bound = bind(library, curl.global_init, "curl_global_init") &&
                       bind(library, curl.easy_init, "curl_easy_init") &&
                       bind(library, curl.easy_setopt, "curl_easy_setopt") &&
                       bind(library, curl.easy_perform, "curl_easy_perform") &&
                       bind(library, curl.easy_getinfo, "curl_easy_getinfo") &&
                       bind(library, curl.easy_cleanup, "curl_easy_cleanup") &&
                       bind(library, curl.easy_reset, "curl_easy_reset") &&
                       bind(library, curl.easy_strerror, "curl_easy_strerror") &&
                       bind(library, curl.url, "curl_url") &&
                       bind(library, curl.url_set, "curl_url_set") &&
                       bind(library, curl.url_get, "curl_url_get") &&
                       bind(library, curl.url_cleanup, "curl_url_cleanup") &&
                       bind(library, curl.free, "curl_free");
    if (!bound) {
        qCWarning(lcCurl) << "libcurl lacks a function the program uses:" << ::dlerror();
        return std::nullopt;
    }
    if (curl.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        qCWarning(lcCurl) << "libcurl could not be set up";
        return std::nullopt;
    }
    return curl;
}

// Runs only for a non-null URL object, which the loaded library must have made, so the table is
// there.
struct UrlDeleter {
    void operator()(CURLU* url) const { curlLibrary()->url_cleanup(url); }
};

// The scheme as libcurl reads the address, so the rule and the transfer never disagree.
bool isPlainHttp(const CurlLibrary& curl, const QByteArray& address) {
    const std::unique_ptr<CURLU, UrlDeleter> url(curl.url());
    // Without flags libcurl refuses an address that has no scheme: "example.org/a" gives false
    // here, and its redirects are then held to https.
    if (!url || curl.url_set(url.get(), CURLUPART_URL, address.constData(), 0) != CURLUE_OK)
        return false;
    char* scheme = nullptr;
    if (curl.url_get(url.get(), CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK)
        return false;
    const bool http = qstricmp(scheme, "http") == 0;
    // libcurl allocated the text, so its own free releases it, and only after the comparison.
    curl.free(scheme);
    return http;
}

} // namespace

// A function-local static is set up once, and other threads wait for it meanwhile.
const CurlLibrary* curlLibrary() {
    static const std::optional<CurlLibrary> library = loadCurl();
    return library ? &*library : nullptr;
}

const char* redirectProtocolsFor(const QByteArray& address) {
    const CurlLibrary* curl = curlLibrary();
    return curl && isPlainHttp(*curl, address) ? "http,https" : "https";
}

void setUpGetRequest(const CurlLibrary& lib, CURL* handle, const QByteArray& address,
                     std::chrono::milliseconds connectTimeout) {
    lib.easy_setopt(handle, CURLOPT_URL, address.constData());
    lib.easy_setopt(handle, CURLOPT_HTTPGET, 1L);
    lib.easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    // An eleventh redirect fails the transfer, which ends redirect loops.
    lib.easy_setopt(handle, CURLOPT_MAXREDIRS, 10L);
    lib.easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    lib.easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, redirectProtocolsFor(address));
    // Requests run on several threads, where libcurl's signal-based time-outs must not be used.
    lib.easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    lib.easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connectTimeout.count()));
}

CurlHandle newGetRequest(const QByteArray& address, std::chrono::milliseconds connectTimeout) {
    const CurlLibrary* library = curlLibrary();
    if (!library)
        return nullptr;
    CurlHandle curl(library->easy_init());
    if (curl)
        setUpGetRequest(*library, curl.get(), address, connectTimeout);
    return curl;
}

} // namespace lyravo
