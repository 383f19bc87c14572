/*
 * Answers a client's update questions from a set of switchable answers, and lets a control request
 * change them while the server runs. Handlers may run on several threads, so the answers and the
 * server's own address share one mutex; read routes work on a copy taken under it. The handlers
 * keep a pointer to the UpdateRoutes object, which must therefore outlive their use by the server.
 * Control requests are refused until setOwnAddress has been called.
 */
#include "updateroutes.h"

#include <httplib.h>

#include <fstream>
#include <iterator>

namespace lyravo::server {
namespace {

void answerText(httplib::Response& res, const std::optional<std::string>& text) {
    if (text)
        res.set_content(*text, "text/plain");
    else
        res.status = 404;
}

void answerFlag(httplib::Response& res, bool on) {
    if (on)
        res.set_content("1", "text/plain");
    else
        res.status = 404;
}

// Reads the whole file into memory at each call, so a replaced file is served from the next
// request on. An empty path means no update folder is set.
void answerFile(httplib::Response& res, const std::filesystem::path& path, const char* type) {
    std::ifstream file(path, std::ios::binary);
    if (path.empty() || !file) {
        res.status = 404;
        return;
    }
    res.set_content(std::string(std::istreambuf_iterator<char>(file), {}), type);
}

} // namespace

// Only the exact lower-case words count; "ON" or an empty text gives nothing, which callers can
// tell apart from off.
std::optional<bool> parseSwitch(const std::string& text) {
    if (text == "on")
        return true;
    if (text == "off")
        return false;
    return std::nullopt;
}

// Returns a copy so that the lock is released before a response is built or a file is read.
UpdateAnswers UpdateRoutes::current() {
    const std::lock_guard lock(mutex_);
    return answers_;
}

void UpdateRoutes::setOwnAddress(std::string hostAndPort) {
    const std::lock_guard lock(mutex_);
    ownAddress_ = std::move(hostAndPort);
}

bool UpdateRoutes::fromOwnAddress(const httplib::Request& req) {
    const std::lock_guard lock(mutex_);
    if (ownAddress_.empty() || req.get_header_value("Host") != ownAddress_)
        return false;
    // A client that sends no Origin is accepted; one that does must name this server with plain
    // http.
    return !req.has_header("Origin") || req.get_header_value("Origin") == "http://" + ownAddress_;
}

void UpdateRoutes::control(const httplib::Request& req, httplib::Response& res) {
    // This check takes the mutex itself and has to finish before the lock below, since a
    // std::mutex can't be locked twice by one thread.
    if (!fromOwnAddress(req)) {
        res.status = 403;
        return;
    }
    const std::lock_guard lock(mutex_);
    // An absent key leaves the answer alone, while a present but empty one clears it:
    // "version=2.1&force=" sets the version and turns the forced version into a 404.
    const auto text = [&req](const char* key, std::optional<std::string>& value) {
        if (!req.has_param(key))
            return;
        const std::string given = req.get_param_value(key);
        value = given.empty() ? std::nullopt : std::optional(given);
    };
    text("version", answers_.version);
    text("force", answers_.forcedVersion);
    for (const auto& [key, target] : {std::pair{"later", &answers_.messageCentreLater},
                                      std::pair{"now", &answers_.messageCentreNow}}) {
        if (!req.has_param(key))
            continue;
        const std::optional<bool> on = parseSwitch(req.get_param_value(key));
        // Tests whether a value was parsed, not whether it is on; "off" passes here and is stored
        // as false.
        if (!on) {
            res.status = 400;
            res.set_content(std::string(key) + " takes on or off\n", "text/plain");
            return;
        }
        *target = *on;
    }
    res.set_content("ok\n", "text/plain");
}

void UpdateRoutes::addTo(httplib::Server& server) {
    server.Get(R"(/v2/version\.txt)", [this](const httplib::Request&, httplib::Response& res) {
        answerText(res, current().version);
    });
    server.Get(R"(/v2/forceupdate\.txt)", [this](const httplib::Request&, httplib::Response& res) {
        answerText(res, current().forcedVersion);
    });
    server.Get(R"(/v2/upgrade/upgrade\.lyravo)",
               [this](const httplib::Request&, httplib::Response& res) {
                   answerFlag(res, current().messageCentreLater);
               });
    server.Get(R"(/v2/upgrade\.lyravo)", [this](const httplib::Request&, httplib::Response& res) {
        answerFlag(res, current().messageCentreNow);
    });
    server.Get(R"(/v2/upgrade\.zip)", [this](const httplib::Request&, httplib::Response& res) {
        const std::filesystem::path folder = current().updateFolder;
        // An empty folder stays empty, because joining the file name to it would give a path in
        // the working directory.
        answerFile(res, folder.empty() ? folder : folder / "upgrade.zip", "application/zip");
    });
    server.Get(
        R"(/v2/upgrade\.zip\.minisig)", [this](const httplib::Request&, httplib::Response& res) {
            const std::filesystem::path folder = current().updateFolder;
            answerFile(res, folder.empty() ? folder : folder / "upgrade.zip.minisig", "text/plain");
        });
    server.Post(R"(/v2/control/update)",
                [this](const httplib::Request& req, httplib::Response& res) { control(req, res); });
    // Answers GET on the control path with 405 and names POST, so opening the address in a browser
    // changes nothing.
    server.Get(R"(/v2/control/update)", [](const httplib::Request&, httplib::Response& res) {
        res.status = 405;
        res.set_header("Allow", "POST");
    });
}

} // namespace lyravo::server
