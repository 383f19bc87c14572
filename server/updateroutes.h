#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

namespace httplib {
class Server;
}

namespace lyravo::server {

// What the server says about updates. Each answer can be switched while the server runs,
// through the control route "/v2/control/update" (tests use it):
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

private:
    UpdateAnswers current();

    std::mutex mutex_;
    UpdateAnswers answers_;
};

// "on"/"off" as the options and the control route take them.
std::optional<bool> parseSwitch(const std::string& text);

} // namespace lyravo::server
