/*
 * Turns Qt resources compiled into the program into page text, and supplies the content types,
 * escaped strings and error bodies that go with it. Every resource read first makes sure the
 * resources are registered, then returns the bytes, or nothing when the resource can't be opened.
 * Larger pages are put together by plain text replacement on a loaded resource, and a missing
 * piece comes back as nothing, except in simplePage, which has a fallback.
 */
#include "pages.h"

#include <QFile>
#include <QString>

#include <cctype>

// The resources live in this static library; naming them here keeps the linker from
// dropping them from a program that links it.
static void initServerResources() {
    // Q_INIT_RESOURCE declares the function it calls on the spot, so this has to stay outside any
    // namespace; inside one, the name would not match the generated symbol.
    Q_INIT_RESOURCE(startpage);
    Q_INIT_RESOURCE(lyravo_www);
}

namespace lyravo::server {

namespace {

void ensureResources() {
    // A static local is initialised once even when several threads arrive together, so the
    // registration runs at the first read and not again.
    static const bool initialised = (initServerResources(), true);
    (void)initialised;
}

std::optional<std::string> readResource(const char* name) {
    ensureResources();
    QFile file(QStringLiteral(":/lyravo-server/") + QString::fromLatin1(name));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray data = file.readAll();
    return std::string(data.constData(), static_cast<size_t>(data.size()));
}

// Swaps the first match only and reports whether there was one, so buildBenchPage notices when a
// tag it depends on is gone.
bool replaceOnce(std::string& text, const std::string& from, const std::string& to) {
    const auto pos = text.find(from);
    if (pos == std::string::npos)
        return false;
    text.replace(pos, from.size(), to);
    return true;
}

} // namespace

std::optional<std::string> readPageFile(const std::string& name) {
    if (name.empty() || name.front() == '.' || name.find('/') != std::string::npos)
        return std::nullopt;
    ensureResources();
    QFile file(QStringLiteral(":/www/") + QString::fromUtf8(name));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray data = file.readAll();
    return std::string(data.constData(), static_cast<size_t>(data.size()));
}

std::string pageFileType(const std::string& name) {
    // The match is case-sensitive and on the end of the name: "app.js" gets the script type, while
    // "app.JS" and "data.json" fall through to the byte stream.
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

// The developer bench of host calls and fields. It is kept as separate files so it can be
// opened straight from disk while it is worked on; it is served as one document so a page
// load costs the player one request.
std::optional<std::string> buildBenchPage() {
    auto html = readResource("index.html");
    const auto css = readResource("page.css");
    const auto js = readResource("page.js");
    if (!html || !css || !js)
        return std::nullopt;
    // A browser ends an inline element at the first closing tag, even one inside a string or
    // comment, so such content would spill into the page as markup.
    if (css->find("</style") != std::string::npos || js->find("</script") != std::string::npos)
        return std::nullopt;
    // Both tags must stand in index.html exactly as written here; an added attribute or other
    // spacing makes the whole result nothing.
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

std::optional<std::string>
filledTemplate(const char* resource,
               const std::vector<std::pair<std::string, std::string>>& values) {
    auto page = readResource(resource);
    if (!page)
        return std::nullopt;
    // Each value is filled over the whole page in turn, so a later name is also replaced where an
    // earlier value brought it in.
    for (const auto& [name, value] : values) {
        const std::string place = "{{" + name + "}}";
        // The search goes on behind the inserted value; a value holding its own place would
        // otherwise be replaced forever.
        for (auto at = page->find(place); at != std::string::npos;
             at = page->find(place, at + value.size()))
            page->replace(at, place.size(), value);
    }
    return page;
}

std::string simplePage(const std::string& title, const std::string& body) {
    return filledTemplate("simple.html", {{"title", title}, {"body", body}})
        .value_or("<!DOCTYPE html><title>" + title + "</title>" + body);
}

std::string percentEncoded(const std::string& text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        // isalnum is undefined for negative values, and the shift below needs 0 to 255, so a plain
        // char won't do.
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += c;
        } else {
            out += '%';
            // The high four bits come first: a blank, 0x20, gives "%20" and the byte 0xE9 gives
            // "%E9".
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        }
    }
    return out;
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

} // namespace lyravo::server
