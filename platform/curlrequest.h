#pragma once

#include <QByteArray>

#include <curl/curl.h>

#include <chrono>
#include <memory>

namespace lyravo {

// libcurl's functions. The library is loaded, and set up, by the first request of the process,
// on whichever thread makes it: the program starts without libcurl and the many libraries it
// brings along, and the start's first request (the country lookup, on a thread of its own)
// loads it while the window thread goes on.
struct CurlLibrary {
    decltype(&::curl_global_init) global_init;
    decltype(&::curl_easy_init) easy_init;
    decltype(&::curl_easy_setopt) easy_setopt;
    decltype(&::curl_easy_perform) easy_perform;
    decltype(&::curl_easy_getinfo) easy_getinfo;
    decltype(&::curl_easy_cleanup) easy_cleanup;
    decltype(&::curl_easy_reset) easy_reset;
    decltype(&::curl_easy_strerror) easy_strerror;
    decltype(&::curl_url) url;
    decltype(&::curl_url_set) url_set;
    decltype(&::curl_url_get) url_get;
    decltype(&::curl_url_cleanup) url_cleanup;
    decltype(&::curl_free) free;
};

// The loaded and set-up library; null when it cannot be loaded or set up, and every request
// then fails.
const CurlLibrary* curlLibrary();

// What every GET of the program asks of libcurl, in one place: web addresses only, TLS
// verified (libcurl's default), redirects followed within the web but never from https down
// to http, no signals.
struct CurlDeleter {
    void operator()(CURL* handle) const { curlLibrary()->easy_cleanup(handle); }
};
using CurlHandle = std::unique_ptr<CURL, CurlDeleter>;

// The protocols a GET of `address` may be redirected to: an https start stays on https, since
// its content and address would otherwise travel in the clear; a plain http start may go up to
// https. libcurl applies the set to every hop, so no chain from https ever reaches http. An
// address whose scheme libcurl does not read as http counts as https.
const char* redirectProtocolsFor(const QByteArray& address);

// Sets `handle` up for a GET of `address` (which must outlive the transfer), a new handle or
// one reset after an earlier transfer.
void setUpGetRequest(const CurlLibrary& lib, CURL* handle, const QByteArray& address,
                     std::chrono::milliseconds connectTimeout);

// A handle set up for a GET of `address` (which must outlive the transfer); null when
// libcurl cannot make one.
CurlHandle newGetRequest(const QByteArray& address, std::chrono::milliseconds connectTimeout);

} // namespace lyravo
