#include "siteroutes.h"

#include "pages.h"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <memory>

namespace lyravo::server {

namespace {

constexpr char kAccountCookie[] = "lyravo_account";

std::string signInPage(const std::string& back, const std::string& problem) {
    std::string body;
    if (!problem.empty())
        body += "<p id=\"problem\">" + htmlEscaped(problem) + "</p>";
    body += "<form name=\"form\" action=\"/signin.php\" method=\"post\">"
            "<input type=\"hidden\" name=\"return\" value=\"" +
            htmlEscaped(back) +
            "\">"
            "<p><label>Account <input name=\"txt1\" autocomplete=\"off\"></label></p>"
            "<p><label>Key <input name=\"txt2\" type=\"password\"></label></p>"
            "<p><button type=\"submit\" name=\"txt3\">Sign in</button></p></form>";
    return simplePage("Lyravo.com", body);
}

} // namespace

// Browsers read a backslash as "/" and drop tabs and line breaks from an address, so
// "/\host" and "/<tab>/host" lead away as "//host" does: no control character passes.
bool isLocalTarget(const std::string& target) {
    const auto isControl = [](unsigned char c) { return c < 0x20 || c == 0x7F; };
    return target.starts_with('/') && !target.starts_with("//") &&
           target.find('\\') == std::string::npos &&
           std::none_of(target.begin(), target.end(), isControl);
}

bool hasAccountCookie(const httplib::Request& req) {
    const std::string cookies = req.get_header_value("Cookie");
    const std::string name = std::string(kAccountCookie) + "=";
    for (size_t at = cookies.find(name); at != std::string::npos; at = cookies.find(name, at + 1)) {
        if (at == 0 || cookies[at - 1] == ' ' || cookies[at - 1] == ';')
            return true;
    }
    return false;
}

// The pages of the player's companion windows each carry their request fields, so that every
// request word can be tried by hand.
void addSiteRoutes(httplib::Server& server) {
    const auto companion = [](const char* title, const char* kind) {
        return [title, kind](const httplib::Request&, httplib::Response& res) {
            const auto page = filledTemplate("companion.html", {{"title", title}, {"kind", kind}});
            if (!page) {
                res.status = 500;
                return;
            }
            res.set_content(*page, "text/html; charset=utf-8");
        };
    };
    server.Get(R"(/chat/blab\.php)", companion("Lyravo Chat", "chat"));
    server.Get(R"(/v2/playercharts\.php)", companion("Lyravo Charts", "charts"));
    server.Get(R"(/v2/upgrade/about\.php)", [](const httplib::Request& req,
                                               httplib::Response& res) {
        const std::string version = htmlEscaped(req.get_param_value("version"));
        res.set_content(simplePage("About Lyravo",
                                   "<p>Lyravo Player, version <code id=\"version\">" + version +
                                       "</code>.</p><p>Served by the reference player server.</p>"),
                        "text/html; charset=utf-8");
    });
    server.Get(
        R"(/v2/upgrade/msgcenter\.php)", [](const httplib::Request& req, httplib::Response& res) {
            const std::string version = htmlEscaped(req.get_param_value("version"));
            res.set_content(simplePage("Lyravo Messages", "<p>No new messages for version <code "
                                                          "id=\"version\">" +
                                                              version + "</code>.</p>"),
                            "text/html; charset=utf-8");
        });
    // The web site's sign-in page: the player types its stored sign-in values into the form
    // "form" of a page titled "Lyravo.com" and clicks its button "txt3". The values go in a
    // POST body, so the password never reaches the request log.
    server.Get(R"(/signin\.php)", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content(signInPage(req.get_param_value("return"), std::string()),
                        "text/html; charset=utf-8");
    });
    server.Post(R"(/signin\.php)", [](const httplib::Request& req, httplib::Response& res) {
        const std::string user = req.get_param_value("txt1");
        const std::string back = req.get_param_value("return");
        if (user.empty()) {
            res.set_content(signInPage(back, "Enter your account name."),
                            "text/html; charset=utf-8");
            return;
        }
        // Encoded, the name carries no blank, comma, semicolon or quote into the cookie.
        res.set_header("Set-Cookie", std::string(kAccountCookie) + "=" + percentEncoded(user) +
                                         "; Path=/; HttpOnly; SameSite=Lax");
        if (isLocalTarget(back)) {
            res.status = 303;
            res.set_header("Location", back);
            return;
        }
        res.set_content(simplePage("Lyravo.com", "<p id=\"signed-in\">Signed in as <code>" +
                                                     htmlEscaped(user) + "</code>.</p>"),
                        "text/html; charset=utf-8");
    });
    server.Get(R"(/register\.php)", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(
            simplePage("Lyravo Account", "<p>Accounts are made on the Lyravo web site.</p>"),
            "text/html; charset=utf-8");
    });
    // A radio station's status page: six numeric fields, then the title, which carries a comma
    // of its own. Each request brings the next track, so the title changes with every poll.
    auto tracks = std::make_shared<std::atomic<int>>(0);
    server.Get(R"(/radio/.*)", [tracks](const httplib::Request&, httplib::Response& res) {
        const int track = ++*tracks;
        res.set_content("<html><body>12,1,34,100,12,128,Track " + std::to_string(track) +
                            " - The Lyravo Band, live</body></html>",
                        "text/html; charset=utf-8");
    });
    // For the cache clearing: a response the browsers may keep for an hour, which also sets a
    // lasting cookie, and a page that answers the Cookie header it was sent.
    auto cachedLoads = std::make_shared<std::atomic<int>>(0);
    server.Get(R"(/v2/cached)", [cachedLoads](const httplib::Request&, httplib::Response& res) {
        res.headers.erase("Cache-Control");
        res.set_header("Cache-Control", "public, max-age=3600");
        res.set_header("Set-Cookie", "lyravo-kept=yes; Max-Age=86400; Path=/");
        res.set_content("cached " + std::to_string(++*cachedLoads), "text/plain");
    });
    server.Get(R"(/v2/cookie)", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content(req.get_header_value("Cookie"), "text/plain");
    });
}

} // namespace lyravo::server
