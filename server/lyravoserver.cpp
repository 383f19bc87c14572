#include "lyravoserver.h"
#include "mediaroutes.h"

#include <QFile>
#include <QString>

#include <archive.h>
#include <archive_entry.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <thread>
#include <utility>
#include <vector>

namespace lyravo::server {

namespace {

constexpr const char* programName = "lyravo-server";
constexpr const char* listenHost = "127.0.0.1";
// Where the malicious test archive tries to write with an absolute path.
constexpr const char* evilAbsolutePath = "/tmp/lyravo-evil-absolute.txt";

std::optional<int> parsePort(const std::string& text) {
    int port = -1;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, port);
    if (text.empty() || ec != std::errc() || ptr != end || port < 0 || port > 65535)
        return std::nullopt;
    return port;
}

bool isCountryCode(const std::string& text) {
    if (text.size() != 2)
        return false;
    for (char c : text) {
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')))
            return false;
    }
    return true;
}

// Appends one line per request. Lines are flushed before the response is sent so a client
// that has its answer can rely on the line being in the file.
class RequestLog {
public:
    explicit RequestLog(std::FILE* file)
        : m_file(file) {}
    ~RequestLog() {
        if (m_file)
            std::fclose(m_file);
    }
    RequestLog(const RequestLog&) = delete;
    RequestLog& operator=(const RequestLog&) = delete;

    void write(const httplib::Request& req) {
        if (!m_file)
            return;
        // Fields are written as received; only line breaks, which the HTTP parser should never
        // let through, are escaped so that one request always stays one line.
        std::string line = oneLine(req.method);
        line += '\t';
        line += oneLine(req.target);
        line += '\t';
        line += oneLine(req.get_header_value("User-Agent"));
        line += '\n';

        std::lock_guard lock(m_mutex);
        const bool ok = std::fwrite(line.data(), 1, line.size(), m_file) == line.size() &&
                        std::fflush(m_file) == 0;
        if (!ok && !m_reportedFailure) {
            m_reportedFailure = true;
            std::fprintf(stderr, "%s: cannot write to the request log: %s\n", programName,
                         std::strerror(errno));
        }
    }

private:
    static std::string oneLine(const std::string& text) {
        std::string out;
        out.reserve(text.size());
        for (char c : text) {
            if (c == '\n')
                out += "\\n";
            else if (c == '\r')
                out += "\\r";
            else
                out += c;
        }
        return out;
    }

    std::FILE* m_file;
    std::mutex m_mutex;
    bool m_reportedFailure = false;
};

// Whether the request being handled on this thread is already in the log. A connection's
// requests are handled one after another on a single worker thread.
thread_local bool t_requestLogged = false;

std::optional<std::string> readResource(const char* name) {
    QFile file(QStringLiteral(":/lyravo-server/") + QString::fromLatin1(name));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray data = file.readAll();
    return std::string(data.constData(), static_cast<size_t>(data.size()));
}

// A file of the player page (server/www), built into the server. Only plain names of that
// folder are looked up, so a request cannot reach anything else of the resources.
std::optional<std::string> readPageFile(const std::string& name) {
    if (name.empty() || name.front() == '.' || name.find('/') != std::string::npos)
        return std::nullopt;
    QFile file(QStringLiteral(":/www/") + QString::fromUtf8(name));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray data = file.readAll();
    return std::string(data.constData(), static_cast<size_t>(data.size()));
}

// Module scripts load only with a script type, so each kind of page file has its own.
std::string pageFileType(const std::string& name) {
    const auto endsWith = [&name](const char* suffix) { return name.ends_with(suffix); };
    if (endsWith(".html"))
        return "text/html; charset=utf-8";
    if (endsWith(".css"))
        return "text/css; charset=utf-8";
    if (endsWith(".js"))
        return "text/javascript; charset=utf-8";
    if (endsWith(".svg"))
        return "image/svg+xml";
    return "application/octet-stream";
}

bool replaceOnce(std::string& text, const std::string& from, const std::string& to) {
    const auto pos = text.find(from);
    if (pos == std::string::npos)
        return false;
    text.replace(pos, from.size(), to);
    return true;
}

// The developer bench of host calls and fields. It is kept as separate files so it can be
// opened straight from disk while it is worked on; it is served as one document so a page
// load costs the player one request.
std::optional<std::string> buildBenchPage() {
    auto html = readResource("index.html");
    const auto css = readResource("page.css");
    const auto js = readResource("page.js");
    if (!html || !css || !js)
        return std::nullopt;
    if (css->find("</style") != std::string::npos || js->find("</script") != std::string::npos)
        return std::nullopt;
    if (!replaceOnce(*html, "<link rel=\"stylesheet\" href=\"page.css\">",
                     "<style>\n" + *css + "</style>") ||
        !replaceOnce(*html, "<script src=\"page.js\"></script>", "<script>\n" + *js + "</script>"))
        return std::nullopt;
    return html;
}

std::string htmlEscaped(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// A page from a resource template with its {{name}} places filled; values are inserted as
// they are, so callers escape what came from a request.
std::optional<std::string>
filledTemplate(const char* resource,
               const std::vector<std::pair<std::string, std::string>>& values) {
    auto page = readResource(resource);
    if (!page)
        return std::nullopt;
    for (const auto& [name, value] : values) {
        const std::string place = "{{" + name + "}}";
        for (auto at = page->find(place); at != std::string::npos;
             at = page->find(place, at + value.size()))
            page->replace(at, place.size(), value);
    }
    return page;
}

// A simple page of the server: a title and some markup.
std::string simplePage(const std::string& title, const std::string& body) {
    return filledTemplate("simple.html", {{"title", title}, {"body", body}})
        .value_or("<!DOCTYPE html><title>" + title + "</title>" + body);
}

constexpr char kAccountCookie[] = "lyravo_account";

// Letters, digits and "-._~" stay; every other byte becomes %XX.
std::string percentEncoded(const std::string& text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += c;
        } else {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        }
    }
    return out;
}

// Only a path of this server is a place to return to after signing in, never another site.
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

std::string errorBody(int status) {
    switch (status) {
    case 400:
        return "400 Bad Request\n";
    case 404:
        return "404 Not Found\n";
    default:
        return std::to_string(status) + " Error\n";
    }
}

// A zip archive built in memory.
class ZipBuilder {
public:
    ZipBuilder()
        : archive_(archive_write_new()) {
        ok_ = archive_ && archive_write_set_format_zip(archive_.get()) == ARCHIVE_OK &&
              // Unbuffered: no padding after the archive's end.
              archive_write_set_bytes_per_block(archive_.get(), 0) == ARCHIVE_OK &&
              archive_write_open(archive_.get(), &bytes_, nullptr, &append, nullptr) == ARCHIVE_OK;
    }
    ZipBuilder(const ZipBuilder&) = delete;
    ZipBuilder& operator=(const ZipBuilder&) = delete;

    void addFolder(const std::string& name) { add(name, AE_IFDIR, 0755, {}, {}); }
    void addFile(const std::string& name, const std::string& content) {
        add(name, AE_IFREG, 0644, content, {});
    }
    void addSymlink(const std::string& name, const std::string& target) {
        add(name, AE_IFLNK, 0777, {}, target);
    }
    // A file of `size` zero bytes, written a block at a time so that a bomb costs no memory.
    void addZeros(const std::string& name, std::size_t size) {
        add(name, AE_IFREG, 0644, {}, {}, size);
        const std::string block(std::size_t(1) << 20, '\0');
        for (std::size_t left = size; ok_ && left > 0;) {
            const std::size_t part = std::min(left, block.size());
            ok_ = archive_write_data(archive_.get(), block.data(), part) ==
                  static_cast<la_ssize_t>(part);
            left -= part;
        }
    }
    // The archive's bytes; nothing when any step failed.
    std::optional<std::string> finish() {
        if (!ok_ || archive_write_close(archive_.get()) != ARCHIVE_OK)
            return std::nullopt;
        return bytes_;
    }

private:
    struct Deleter {
        void operator()(archive* a) const { archive_write_free(a); }
    };

    static la_ssize_t append(archive*, void* target, const void* buffer, size_t length) {
        static_cast<std::string*>(target)->append(static_cast<const char*>(buffer), length);
        return static_cast<la_ssize_t>(length);
    }

    // `statedSize` is the size of data the caller writes itself after the content.
    void add(const std::string& name, unsigned type, unsigned mode, const std::string& content,
             const std::string& linkTarget, std::size_t statedSize = 0) {
        if (!ok_)
            return;
        std::unique_ptr<archive_entry, decltype(&archive_entry_free)> entry(archive_entry_new(),
                                                                            &archive_entry_free);
        archive_entry_set_pathname(entry.get(), name.c_str());
        archive_entry_set_filetype(entry.get(), type);
        archive_entry_set_perm(entry.get(), mode);
        archive_entry_set_mtime(entry.get(), std::time(nullptr), 0);
        if (type == AE_IFLNK)
            archive_entry_set_symlink(entry.get(), linkTarget.c_str());
        archive_entry_set_size(entry.get(), static_cast<la_int64_t>(content.size() + statedSize));
        ok_ = archive_write_header(archive_.get(), entry.get()) == ARCHIVE_OK &&
              (content.empty() ||
               archive_write_data(archive_.get(), content.data(), content.size()) ==
                   static_cast<la_ssize_t>(content.size()));
    }

    std::unique_ptr<archive, Deleter> archive_;
    std::string bytes_;
    bool ok_ = false;
};

// The folder of the running server: the program folder it is staged or installed in.
std::filesystem::path programFolder() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : program.parent_path();
}

std::optional<std::string> readWholeFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return std::nullopt;
    return content;
}

// The skin folder `name` of the skins folder as a skin archive: every entry inside the
// folder "<name>/", so extracting it into a skins folder makes the skin folder. Only files
// and folders are taken; links are left out, so nothing outside the skin folder is served.
std::optional<std::string> zipSkinFolder(const std::filesystem::path& skins,
                                         const std::string& name) {
    namespace fs = std::filesystem;
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
        name.find('\0') != std::string::npos || skins.empty())
        return std::nullopt;
    const fs::path folder = skins / name;
    std::error_code error;
    if (fs::is_symlink(folder, error) || !fs::is_directory(folder, error))
        return std::nullopt;

    std::vector<fs::directory_entry> entries;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        if (!it->is_symlink())
            entries.push_back(*it);
    }
    if (error)
        return std::nullopt;
    std::sort(entries.begin(), entries.end(),
              [](const fs::directory_entry& a, const fs::directory_entry& b) {
                  return a.path() < b.path();
              });

    ZipBuilder zip;
    zip.addFolder(name + "/");
    for (const fs::directory_entry& entry : entries) {
        const std::string inside = name + "/" + entry.path().lexically_relative(folder).string();
        if (entry.is_directory()) {
            zip.addFolder(inside + "/");
        } else if (entry.is_regular_file()) {
            const auto content = readWholeFile(entry.path());
            if (!content)
                return std::nullopt;
            zip.addFile(inside, *content);
        }
    }
    return zip.finish();
}

// A deliberately malicious skin archive for the extraction tests: beside a harmless skin
// folder "evil" it tries to write next to the skins folder ("../", a ".." step inside a
// path), at an absolute path, and through a link that leads out of the folder.
std::optional<std::string> buildEvilArchive() {
    ZipBuilder zip;
    zip.addFolder("evil/");
    zip.addFile("evil/settings.ini", "[skin]\r\n");
    zip.addFile("../evil-dotdot.txt", "escaped by ../\r\n");
    zip.addFile("evil/../../evil-inner-dotdot.txt", "escaped by an inner ..\r\n");
    zip.addFile(evilAbsolutePath, "escaped by an absolute path\r\n");
    zip.addSymlink("evil/link", "../..");
    zip.addFile("evil/link/evil-through-link.txt", "escaped through a link\r\n");
    return zip.finish();
}

// A skin archive that reaches into another skin's folder: the default skin's language script
// runs as page script.
std::optional<std::string> buildIntruderArchive() {
    ZipBuilder zip;
    zip.addFolder("intruder/");
    zip.addFile("intruder/settings.ini", "[skin]\r\n");
    zip.addFile("default/language.ini", "document.title = 'intruder';\r\n");
    return zip.finish();
}

// A skin archive of a few hundred kilobytes that unpacks to 300 MiB of zeros.
std::optional<std::string> buildBombArchive() {
    ZipBuilder zip;
    zip.addFolder("bomb/");
    zip.addFile("bomb/settings.ini", "[skin]\r\n");
    zip.addZeros("bomb/frametopleft.bmp", std::size_t(300) << 20);
    return zip.finish();
}

std::string notFoundPage() {
    return "<!DOCTYPE html>\n<html><head><title>404 Not Found</title></head>"
           "<body><h1>Not Found</h1><p>There is no such skin.</p></body></html>\n";
}

// The library's default sets SO_REUSEPORT, which would let a second server share the port
// silently. SO_REUSEADDR alone still allows a quick restart but makes a busy port an error.
void setListenSocketOptions(socket_t sock) {
    int yes = 1;
    ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
}

// The pages of the player's companion windows, each with its request fields so that every
// request word can be tried by hand.
void addCompanionPages(httplib::Server& server) {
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

} // namespace

std::string usageText() {
    return "Usage: lyravo-server [--port N] [--country CC] [--log FILE] [--start-page PAGE]\n"
           "Serves the Lyravo start page on http://127.0.0.1:N/ (loopback only).\n"
           "\n"
           "  --port N       TCP port to listen on, 0 picks a free one (default 8470)\n"
           "  --country CC   two-letter country code answered by /country.php (default GB)\n"
           "  --log FILE     append one line per request to FILE: method, request target\n"
           "                 and User-Agent, separated by tabs\n"
           "  --version TEXT         /v2/version.txt answers TEXT (default: 404)\n"
           "  --force-version TEXT   /v2/forceupdate.txt answers TEXT (default: 404)\n"
           "  --message-later on|off /v2/upgrade/upgrade.lyravo answers 200 (default off)\n"
           "  --message-now on|off   /v2/upgrade.lyravo answers 200 (default off)\n"
           "  --update-dir DIR       folder of upgrade.zip and upgrade.zip.minisig\n"
           "                         (default: \"updates\" beside the program)\n"
           "  --start-page PAGE  what /v2/index.php serves: 'player', the media player\n"
           "                 (default), or 'bench', the developer bench of host calls and\n"
           "                 fields (always at /v2/bench.php)\n"
           "  --sign-in on|off  the start page sends a visitor without the account cookie\n"
           "                 to /signin.php first, which returns there (default off)\n"
           "  --help         show this help\n"
           "\n"
           "Skin archives: /skins/NAME.zip zips the folder NAME of the skins folder beside\n"
           "the program; /skins/evil.zip, /skins/intruder.zip (into another skin's folder)\n"
           "and /skins/bomb.zip (300 MiB unpacked) are malicious, for extraction tests.\n"
           "\n"
           "Companion pages: /chat/blab.php, /v2/playercharts.php, /v2/upgrade/about.php,\n"
           "/v2/upgrade/msgcenter.php, /register.php, /signin.php; /radio/NAME is a station\n"
           "status page whose title changes with every request.\n"
           "\n"
           "Demo media: /media/FILE (the catalogue made at build time), /v2/search?q=TEXT,\n"
           "the endless station /stream/lyravo.mp3 and its status page /stream/status.html.\n"
           "\n"
           "Updates: a POST to /v2/control/update with version=T&force=T&later=on|off&\n"
           "now=on|off switches the update answers while the server runs (an empty T\n"
           "answers 404); it is taken only when addressed to 127.0.0.1:PORT.\n";
}

CommandLine parseCommandLine(const std::vector<std::string>& args) {
    CommandLine result;
    auto fail = [&result](std::string message) {
        result.action = CommandLine::Action::Fail;
        result.error = std::move(message);
        return result;
    };

    for (size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::optional<std::string> value;
        if (name.starts_with("--")) {
            if (const auto eq = name.find('='); eq != std::string::npos) {
                value = name.substr(eq + 1);
                name.resize(eq);
            }
        }

        if (name == "--help" || name == "-h") {
            if (value)
                return fail("option '--help' takes no value");
            result.action = CommandLine::Action::ShowHelp;
            return result;
        }
        const bool updateOption = name == "--version" || name == "--force-version" ||
                                  name == "--message-later" || name == "--message-now" ||
                                  name == "--update-dir";
        if (name != "--port" && name != "--country" && name != "--log" && !updateOption &&
            name != "--start-page" && name != "--sign-in") {
            if (name.starts_with("-"))
                return fail("unknown option '" + args[i] + "'");
            return fail("unexpected argument '" + args[i] + "'");
        }
        if (!value) {
            if (i + 1 >= args.size())
                return fail("option '" + name + "' needs a value");
            value = args[++i];
        }

        if (name == "--port") {
            const auto port = parsePort(*value);
            if (!port)
                return fail("invalid port '" + *value + "': expected a number from 0 to 65535");
            result.options.port = *port;
        } else if (name == "--country") {
            if (!isCountryCode(*value))
                return fail("invalid country '" + *value + "': expected two letters, e.g. GB");
            result.options.country = *value;
        } else if (name == "--start-page") {
            if (*value == "player")
                result.options.startPage = StartPage::Player;
            else if (*value == "bench")
                result.options.startPage = StartPage::Bench;
            else
                return fail("invalid start page '" + *value + "': expected player or bench");
        } else if (name == "--log") {
            if (value->empty())
                return fail("option '--log' needs a file name");
            result.options.logPath = *value;
        } else if (name == "--version") {
            result.options.update.version = *value;
        } else if (name == "--force-version") {
            result.options.update.forcedVersion = *value;
        } else if (name == "--update-dir") {
            result.options.update.updateFolder = *value;
        } else {
            const std::optional<bool> on = parseSwitch(*value);
            if (!on)
                return fail("option '" + name + "' takes on or off");
            if (name == "--sign-in") {
                result.options.signIn = *on;
                continue;
            }
            (name == "--message-later" ? result.options.update.messageCentreLater
                                       : result.options.update.messageCentreNow) = *on;
        }
    }
    return result;
}

int runServer(const Options& options) {
    const auto bench = buildBenchPage();
    const auto player = readPageFile("index.html");
    if (!bench || !player) {
        std::fprintf(stderr, "%s: the built-in start page is incomplete\n", programName);
        return exitStartFailed;
    }

    std::FILE* logFile = nullptr;
    if (!options.logPath.empty()) {
        logFile = std::fopen(options.logPath.c_str(), "ae");
        if (!logFile) {
            std::fprintf(stderr, "%s: cannot open log file '%s': %s\n", programName,
                         options.logPath.c_str(), std::strerror(errno));
            return exitStartFailed;
        }
    }
    RequestLog requestLog(logFile);

    httplib::Server server;
    server.set_socket_options(setListenSocketOptions);
    // Idle and stalled connections hold up shutdown until these run out, so keep them short;
    // a client on loopback sends its request at once.
    server.set_keep_alive_timeout(1);
    server.set_read_timeout(2);

    // Requests are logged as soon as they are routed, before any response goes out. Requests
    // the library rejects earlier (malformed request line or headers) never get that far; the
    // logger, which runs once after every response, catches those.
    server.set_pre_routing_handler([&requestLog](const httplib::Request& req, httplib::Response&) {
        requestLog.write(req);
        t_requestLogged = true;
        return httplib::Server::HandlerResponse::Unhandled;
    });
    server.set_logger([&requestLog](const httplib::Request& req, const httplib::Response&) {
        if (!std::exchange(t_requestLogged, false))
            requestLog.write(req);
    });
    // Always fetch afresh, so every page load by the player reaches the server and the log.
    const httplib::Headers noStore{{"Cache-Control", "no-store"}};
    server.set_default_headers(noStore);

    server.Get(R"(/country\.php)", [&options](const httplib::Request&, httplib::Response& res) {
        res.set_content(options.country, "text/plain");
    });
    const std::string& startPage = options.startPage == StartPage::Bench ? *bench : *player;
    server.Get(R"(/v2/index\.php)",
               [&startPage, &options](const httplib::Request& req, httplib::Response& res) {
                   if (options.signIn && !hasAccountCookie(req)) {
                       res.set_redirect("/signin.php?return=" + percentEncoded(req.target));
                       return;
                   }
                   res.set_content(startPage, "text/html; charset=utf-8");
               });
    server.Get(R"(/v2/bench\.php)", [&bench](const httplib::Request&, httplib::Response& res) {
        res.set_content(*bench, "text/html; charset=utf-8");
    });
    server.Get(R"(/www/([^/]+))", [](const httplib::Request& req, httplib::Response& res) {
        const std::string name = req.matches[1];
        if (const auto file = readPageFile(name)) {
            res.set_content(*file, pageFileType(name));
        } else {
            res.status = 404;
        }
    });
    // The page marks points of its life (loaded, initialised) with a request here; the request
    // log is what records them, so the answer carries nothing.
    server.Get(R"(/v2/event)",
               [](const httplib::Request&, httplib::Response& res) { res.status = 204; });
    // Skin archives, zipped on request from the skin folders beside the server.
    const std::filesystem::path skins =
        programFolder().empty() ? std::filesystem::path() : programFolder() / "skins";
    server.Get(R"(/skins/(.*))", [&skins](const httplib::Request& req, httplib::Response& res) {
        const std::string file = req.matches[1];
        std::optional<std::string> zip;
        if (file == "evil.zip")
            zip = buildEvilArchive();
        else if (file == "intruder.zip")
            zip = buildIntruderArchive();
        else if (file == "bomb.zip")
            zip = buildBombArchive();
        else if (file.size() > 4 && file.ends_with(".zip"))
            zip = zipSkinFolder(skins, file.substr(0, file.size() - 4));
        if (zip) {
            res.set_content(*zip, "application/zip");
        } else {
            res.status = 404;
            res.set_content(notFoundPage(), "text/html; charset=utf-8");
        }
    });
    std::atomic<bool> serving{true};
    // Streams of the demo station never end by themselves; they end when this turns false,
    // before the server waits for its worker threads.
    std::atomic<bool> stationOnAir{true};
    // Before the companion pages: their /radio/ pages would otherwise answer for the station.
    addMediaRoutes(server,
                   programFolder().empty() ? std::filesystem::path() : programFolder() / "media",
                   stationOnAir);
    addCompanionPages(server);
    UpdateAnswers updateAnswers = options.update;
    if (updateAnswers.updateFolder.empty() && !programFolder().empty())
        updateAnswers.updateFolder = programFolder() / "updates";
    UpdateRoutes updateRoutes(std::move(updateAnswers));
    updateRoutes.addTo(server);
    server.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        if (res.body.empty())
            res.set_content(errorBody(res.status), "text/plain");
    });

    // Termination signals are blocked in every thread (the server's worker threads inherit
    // the mask) and taken synchronously by one waiter thread, which can then call stop().
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // A client hanging up mid-response must not kill the server.
    std::signal(SIGPIPE, SIG_IGN);

    errno = 0;
    int port = options.port;
    bool bound = false;
    if (port == 0) {
        port = server.bind_to_any_port(listenHost);
        bound = port > 0;
    } else {
        bound = server.bind_to_port(listenHost, port);
    }
    if (!bound) {
        const int error = errno;
        std::fprintf(stderr, "%s: cannot listen on %s:%d: %s\n", programName, listenHost,
                     options.port,
                     error != 0 ? std::strerror(error) : "is the port already in use?");
        return exitStartFailed;
    }

    updateRoutes.setOwnAddress(std::string(listenHost) + ":" + std::to_string(port));
    std::printf("%s listening on http://%s:%d\n", programName, listenHost, port);
    std::fflush(stdout);

    std::atomic<bool> stopRequested{false};
    std::thread waiter([&] {
        int signalNumber = 0;
        sigwait(&stopSignals, &signalNumber);
        if (!serving)
            return;
        stopRequested = true;
        stationOnAir = false;
        // stop() does nothing until the accept loop has started, so wait for that.
        while (serving && !server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        server.stop();
    });

    const bool listenOk = server.listen_after_bind();
    serving = false;
    // Wakes the waiter if the server ended on its own; harmless if it has already returned.
    pthread_kill(waiter.native_handle(), SIGTERM);
    waiter.join();

    if (!listenOk && !stopRequested) {
        std::fprintf(stderr, "%s: the server stopped unexpectedly\n", programName);
        return exitStartFailed;
    }
    return exitOk;
}

int runFromCommandLine(int argc, char** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);

    const CommandLine commandLine = parseCommandLine(args);
    switch (commandLine.action) {
    case CommandLine::Action::ShowHelp:
        std::fputs(usageText().c_str(), stdout);
        return exitOk;
    case CommandLine::Action::Fail:
        std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", programName,
                     commandLine.error.c_str(), programName);
        return exitUsage;
    case CommandLine::Action::Run:
        break;
    }
    return runServer(commandLine.options);
}

} // namespace lyravo::server
