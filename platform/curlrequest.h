#pragma once

#include <QByteArray>

#include <curl/curl.h>

#include <chrono>
#include <memory>

namespace lyravo {

// What every GET of the program asks of libcurl, in one place: web addresses only, TLS
// verified (libcurl's default), redirects followed within the web but never from https down
// to http, no signals.
struct CurlDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using CurlHandle = std::unique_ptr<CURL, CurlDeleter>;

// libcurl's global set-up, once per process; newGetRequest does it too, but a caller about to
// start requests on other threads does it first on its own.
void initialiseCurl();

// The protocols a GET of `address` may be redirected to: an https start stays on https, since
// its content and address would otherwise travel in the clear; a plain http start may go up to
// https. libcurl applies the set to every hop, so no chain from https ever reaches http. An
// address whose scheme libcurl does not read as http counts as https.
const char* redirectProtocolsFor(const QByteArray& address);

// A handle set up for a GET of `address` (which must outlive the transfer); null when
// libcurl cannot make one.
CurlHandle newGetRequest(const QByteArray& address, std::chrono::milliseconds connectTimeout);

} // namespace lyravo
