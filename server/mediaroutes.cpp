/*
 * Serves the demo media over HTTP: the files, a search over their catalogue and a radio station
 * that plays in a loop. The catalogue is read once, when the routes are registered, and shared by
 * the handlers, so later edits to it show only after a restart. No thread plays the station; the
 * status page and each new stream work out the song on air from the time since registration. From
 * there a listener keeps its own position and pace. The running flag is held by reference, so it
 * has to outlive the handlers.
 */
#include "mediaroutes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <thread>

namespace lyravo::server {

namespace {

constexpr const char* kRadioKind = "radio";
// How far the station may run ahead of the clock, so a listener's buffer fills at once.
constexpr double kStreamLeadSeconds = 3.0;
constexpr double kChunkSeconds = 0.25;

// Empty fields are kept, so a field's position stays fixed: two tabs in a row give an empty field
// between them, and a line without tabs gives one field.
std::vector<std::string> splitTabs(const std::string& line) {
    std::vector<std::string> fields;
    std::string::size_type from = 0;
    for (;;) {
        const auto tab = line.find('\t', from);
        fields.push_back(
            line.substr(from, tab == std::string::npos ? std::string::npos : tab - from));
        if (tab == std::string::npos)
            return fields;
        from = tab + 1;
    }
}

// The name is joined to the media folder and to a URL, so separators and a leading dot are
// refused; "..", ".x" and "a/b" all fail.
bool isPlainFileName(const std::string& name) {
    return !name.empty() && name.front() != '.' && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos;
}

// The pointers lead into the given catalogue, which has to outlive them and stay unchanged.
std::vector<const CatalogueItem*> radioSongs(const std::vector<CatalogueItem>& catalogue) {
    std::vector<const CatalogueItem*> songs;
    for (const CatalogueItem& item : catalogue) {
        if (item.kind == kRadioKind)
            songs.push_back(&item);
    }
    return songs;
}

long stationSeconds(const std::vector<const CatalogueItem*>& songs) {
    long total = 0;
    for (const CatalogueItem* song : songs)
        total += song->seconds;
    return total;
}

// The song on air and how far into it the station is, `elapsed` seconds after it started.
std::pair<std::size_t, double> onAir(const std::vector<const CatalogueItem*>& songs,
                                     double elapsed) {
    const long total = stationSeconds(songs);
    // Takes off the full rounds already played. With songs of 200 and 300 seconds and 1250
    // elapsed, two rounds of 500 leave 250; the loop takes off the first song's 200 and answers
    // the second song at 50 seconds. The test for zero avoids a division by zero on an empty list.
    double at =
        total > 0 ? elapsed - static_cast<double>(static_cast<long>(elapsed / total) * total) : 0.0;
    for (std::size_t i = 0; i < songs.size(); ++i) {
        if (at < songs[i]->seconds)
            return {i, at};
        at -= songs[i]->seconds;
    }
    // An empty list ends here, and index 0 then names no song, so callers rule that case out
    // before using it.
    return {0, 0.0};
}

// Empty only when the file cannot be opened; a file without content gives an empty string.
std::optional<std::string> readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// One listener of the station: it joins at the point on air and is paced by the clock.
struct Listener {
    std::vector<std::string> songs; // the songs' bytes, in station order
    // Runs parallel to the songs: the same index has to mean the same song in both.
    std::vector<int> seconds;
    std::size_t song = 0;
    // The next byte to send of the current song, kept below the song's size between calls.
    std::size_t offset = 0;
    // Playing time sent since joining, which is compared with the clock to pace the stream.
    double sentSeconds = 0;
    std::chrono::steady_clock::time_point joined = std::chrono::steady_clock::now();
};

} // namespace

// A file that cannot be opened gives an empty list, since the first read already fails.
std::vector<CatalogueItem> readCatalogue(const std::filesystem::path& file) {
    std::vector<CatalogueItem> items;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        // Drops the rest of a Windows line ending, which would otherwise make a blank line look
        // filled.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line.front() == '#')
            continue;
        const auto fields = splitTabs(line);
        if (fields.size() < 5 || !isPlainFileName(fields[1]))
            continue;
        // Text that is no number becomes 0 seconds and the item is dropped below. Lengths have to
        // be positive because the station divides by them.
        CatalogueItem item{fields[0], fields[1], fields[2], fields[3],
                           std::atoi(fields[4].c_str())};
        if (item.seconds > 0)
            items.push_back(std::move(item));
    }
    return items;
}

std::string searchResultsJson(const std::vector<CatalogueItem>& catalogue,
                              const std::string& query) {
    // Trimming makes a query of spaces count as empty, so it lists everything.
    const QString wanted = QString::fromUtf8(query).trimmed();
    QJsonArray results;
    for (const CatalogueItem& item : catalogue) {
        if (item.kind == kRadioKind)
            continue;
        const QString title = QString::fromUtf8(item.title);
        const QString artist = QString::fromUtf8(item.artist);
        if (!wanted.isEmpty() && !title.contains(wanted, Qt::CaseInsensitive) &&
            !artist.contains(wanted, Qt::CaseInsensitive))
            continue;
        QJsonObject result;
        result.insert(QStringLiteral("kind"), QString::fromUtf8(item.kind));
        result.insert(QStringLiteral("title"), title);
        result.insert(QStringLiteral("artist"), artist);
        result.insert(QStringLiteral("seconds"), item.seconds);
        // The address has to match the mount point set in addMediaRoutes.
        result.insert(QStringLiteral("url"),
                      QString(QStringLiteral("/media/") + QString::fromUtf8(item.file)));
        results.append(result);
    }
    return QJsonDocument(results).toJson(QJsonDocument::Compact).toStdString();
}

std::string radioStatusBody(const std::vector<CatalogueItem>& catalogue, long elapsedSeconds) {
    const auto songs = radioSongs(catalogue);
    if (songs.empty())
        return "0,0,0,100,0,64,Lyravo Demo Radio";
    const auto [index, at] = onAir(songs, static_cast<double>(elapsedSeconds));
    (void)at;
    const CatalogueItem& song = *songs[index];
    // The title starts after the sixth comma, where the radio window looks for it, so commas
    // inside it do no harm. The third field counts songs from 1: the second song gives
    // "1,1,2,100,1,64," and then its title and artist.
    return "1,1," + std::to_string(index + 1) + ",100,1,64," + song.title + " - " + song.artist;
}

void addMediaRoutes(httplib::Server& server, const std::filesystem::path& mediaFolder,
                    const std::atomic<bool>& running) {
    // Each handler holds a share, so the list lives as long as they do; being const, it can be
    // read by several worker threads without a lock.
    auto catalogue = std::make_shared<const std::vector<CatalogueItem>>(
        readCatalogue(mediaFolder / "catalogue.tsv"));
    const auto onAirSince = std::chrono::steady_clock::now();

    std::error_code error;
    // The error code keeps a missing folder from throwing; /media is then simply not mounted.
    if (std::filesystem::is_directory(mediaFolder, error))
        server.set_mount_point("/media", mediaFolder.string());

    server.Get(R"(/v2/search)", [catalogue](const httplib::Request& req, httplib::Response& res) {
        res.set_content(searchResultsJson(*catalogue, req.get_param_value("q")),
                        "application/json");
    });

    server.Get(R"(/stream/status\.html)", [catalogue, onAirSince](const httplib::Request&,
                                                                  httplib::Response& res) {
        const auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(
                                 std::chrono::steady_clock::now() - onAirSince)
                                 .count();
        res.set_content("<html><body>" + radioStatusBody(*catalogue, elapsed) + "</body></html>",
                        "text/html; charset=utf-8");
    });

    server.Get(R"(/stream/lyravo\.mp3)", [catalogue, onAirSince, mediaFolder, &running](
                                             const httplib::Request&, httplib::Response& res) {
        // Shared because the content provider below goes on using it after this handler has
        // returned.
        auto listener = std::make_shared<Listener>();
        const auto songs = radioSongs(*catalogue);
        for (const CatalogueItem* song : songs) {
            auto bytes = readBytes(mediaFolder / song->file);
            // Skipping the file before either list grows keeps the two in step, and leaving out
            // empty files keeps the size arithmetic below from wrapping under zero.
            if (!bytes || bytes->empty())
                continue;
            listener->songs.push_back(std::move(*bytes));
            listener->seconds.push_back(song->seconds);
        }
        if (listener->songs.empty()) {
            res.status = 404;
            return;
        }
        const double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - onAirSince).count();
        const auto [index, at] = onAir(songs, elapsed);
        // The index counts all radio songs, but unreadable files were left out, so it is capped at
        // the last one loaded.
        listener->song = std::min(index, listener->songs.size() - 1);
        const std::string& first = listener->songs[listener->song];
        // Turns time into a byte position by proportion: 50 seconds into a 200-second song of
        // 3,200,000 bytes starts at byte 800,000. The cap leaves at least one byte to send.
        listener->offset = std::min(
            first.size() - 1,
            static_cast<std::size_t>(at / listener->seconds[listener->song] * first.size()));

        // A live station has no byte ranges: it answers 200 with the stream from the point on
        // air, also to a request for a range.
        res.status = 200;
        // The library calls this again after each true, one chunk per call; false ends the stream.
        res.set_chunked_content_provider(
            "audio/mpeg", [listener, &running](std::size_t, httplib::DataSink& sink) {
                using namespace std::chrono;
                // Waits while the listener is 3 seconds or more ahead: 10 seconds after joining,
                // sending pauses once 13 seconds of sound have gone out. The short sleeps let a
                // stop or a lost client be noticed soon.
                while (running && sink.is_writable()) {
                    const double clock =
                        duration<double>(steady_clock::now() - listener->joined).count();
                    if (listener->sentSeconds < clock + kStreamLeadSeconds)
                        break;
                    std::this_thread::sleep_for(milliseconds(100));
                }
                if (!running || !sink.is_writable())
                    return false;
                const std::string& song = listener->songs[listener->song];
                const int seconds = listener->seconds[listener->song];
                // A 160-second song of 2,560,000 bytes goes out in chunks of 4,000. At least one
                // byte is sent, or a tiny file would never advance.
                const auto chunk = std::max<std::size_t>(
                    1, static_cast<std::size_t>(song.size() * kChunkSeconds / seconds));
                // Cuts the chunk at the song's end, so the next call starts the next song cleanly
                // at its first byte.
                const std::size_t length = std::min(chunk, song.size() - listener->offset);
                if (!sink.write(song.data() + listener->offset, length))
                    return false;
                // Counts the bytes really sent, so a short last chunk adds less than a full
                // quarter second.
                listener->sentSeconds += static_cast<double>(length) * seconds / song.size();
                listener->offset += length;
                if (listener->offset >= song.size()) {
                    listener->offset = 0;
                    // After the last song the first follows, which makes the station endless.
                    listener->song = (listener->song + 1) % listener->songs.size();
                }
                return true;
            });
    });
}

} // namespace lyravo::server
