#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace httplib {
class Server;
}

namespace lyravo::server {

// Where the malicious test archive tries to write with an absolute path.
inline constexpr const char* evilAbsolutePath = "/tmp/lyravo-evil-absolute.txt";

// The skin folder `name` of the skins folder as a skin archive: every entry inside the
// folder "<name>/", so extracting it into a skins folder makes the skin folder. Only files
// and folders are taken; links are left out, so nothing outside the skin folder is served.
// Nothing for a name that is not a plain folder name of the skins folder.
std::optional<std::string> zipSkinFolder(const std::filesystem::path& skins,
                                         const std::string& name);

// Registers /skins/NAME.zip: the skin folder NAME of `skins`, zipped on request, and the
// malicious archives evil.zip, intruder.zip and bomb.zip for the extraction tests.
void addSkinRoutes(httplib::Server& server, const std::filesystem::path& skins);

} // namespace lyravo::server
