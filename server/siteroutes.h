#pragma once

#include <string>

namespace httplib {
struct Request;
class Server;
} // namespace httplib

namespace lyravo::server {

// Whether the request carries the account cookie that signing in on the web site sets.
bool hasAccountCookie(const httplib::Request& req);

// Only a path of this server is a place to return to after signing in, never another site.
bool isLocalTarget(const std::string& target);

// Registers the web site's and the companion windows' pages: chat, charts, about, message
// centre, sign-in and registration, the radio status pages, and the pages for the cache
// clearing.
void addSiteRoutes(httplib::Server& server);

} // namespace lyravo::server
