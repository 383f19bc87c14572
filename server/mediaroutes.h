#pragma once

#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

namespace httplib {
class Server;
}

namespace lyravo::server {

// One item of the demo catalogue: a file of the media folder with what its tags say.
struct CatalogueItem {
    std::string kind; // "audio", "video" or "radio" (a song of the demo station)
    std::string file; // name inside the media folder
    std::string title;
    std::string artist;
    int seconds = 0;
};

// Reads the catalogue list made at build time beside the media: one item per line, fields
// separated by tabs (kind, file, title, artist, seconds). Malformed lines are skipped.
std::vector<CatalogueItem> readCatalogue(const std::filesystem::path& file);

// The items whose title or artist contains `query` (ignoring letter case), as the JSON array
// the player page lists; an empty query lists every playable item (demo radio songs are not
// items of their own).
std::string searchResultsJson(const std::vector<CatalogueItem>& catalogue,
                              const std::string& query);

// The station's status text in the radio status format: six numeric fields, then the title
// of the song on air `elapsedSeconds` after the station went on air.
std::string radioStatusBody(const std::vector<CatalogueItem>& catalogue, long elapsedSeconds);

// Registers the demo catalogue: /media/ (the files, with range requests), /v2/search (the
// catalogue search), /stream/lyravo.mp3 (the endless demo station) and
// /stream/status.html (its now-playing status). `running` turns false when the server
// stops, which ends the station's open streams.
void addMediaRoutes(httplib::Server& server, const std::filesystem::path& mediaFolder,
                    const std::atomic<bool>& running);

} // namespace lyravo::server
