#pragma once

#include <QByteArray>

#include <curl/curl.h>

#include <chrono>
#include <memory>

namespace lyravo {

// What every GET of the program asks of libcurl, in one place: web addresses only, TLS
// verified (libcurl's default), redirects followed within the web, no signals.
struct CurlDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using CurlHandle = std::unique_ptr<CURL, CurlDeleter>;

// A handle set up for a GET of `address` (which must outlive the transfer); null when
// libcurl cannot make one.
CurlHandle newGetRequest(const QByteArray& address, std::chrono::milliseconds connectTimeout);

} // namespace lyravo
