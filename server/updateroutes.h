#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

namespace httplib {
struct Request;
struct Response;
class Server;
} // namespace httplib

namespace lyravo::server {

// What the server says about updates. Each answer can be switched while the server runs,
// through the control route "/v2/control/update" (tests use it): a POST whose form or query
// holds the switches, taken only when addressed to the server's own address (its Host
// header) and not sent by another site's page (no foreign Origin header), so that neither a
// link nor a page elsewhere nor a rebound host name can change the answers:
//   ?version=TEXT   /v2/version.txt answers TEXT; an empty value makes it 404
//   ?force=TEXT     /v2/forceupdate.txt likewise
//   ?later=on|off   /v2/upgrade/upgrade.lyravo answers 200 or 404 (message centre at the end)
//   ?now=on|off     /v2/upgrade.lyravo answers 200 or 404 (message centre at once)
// "/v2/upgrade.zip" and "/v2/upgrade.zip.minisig" are the files "upgrade.zip" and
// "upgrade.zip.minisig" of the update folder, read at each request (404 when missing).
struct UpdateAnswers {
    std::optional<std::string> version;
    std::optional<std::string> forcedVersion;
    bool messageCentreLater = false;
    bool messageCentreNow = false;
    std::filesystem::path updateFolder;
};

class UpdateRoutes {
public:
    explicit UpdateRoutes(UpdateAnswers answers)
        : answers_(std::move(answers)) {}
    void addTo(httplib::Server& server);
    // "127.0.0.1:PORT", known once the server is bound; control requests must name it.
    void setOwnAddress(std::string hostAndPort);

private:
    UpdateAnswers current();
    bool fromOwnAddress(const httplib::Request& req);
    void control(const httplib::Request& req, httplib::Response& res);

    std::mutex mutex_;
    UpdateAnswers answers_;
    std::string ownAddress_;
};

// "on"/"off" as the options and the control route take them.
std::optional<bool> parseSwitch(const std::string& text);

} // namespace lyravo::server
