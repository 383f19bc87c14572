/*
 * Answers requests for skin archives with zip files built in memory at each request, either from a
 * folder on disk or from fixed test content. The route handler picks the source by file name, and
 * the source feeds entries to a ZipBuilder, whose finish() hands over the bytes. Failure travels
 * as an empty optional: the builder remembers the first failed step, and the handler turns a
 * missing archive into a 404 page.
 */
#include "skinroutes.h"

#include <archive.h>
#include <archive_entry.h>
#include <httplib.h>

#include <algorithm>
#include <ctime>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

namespace lyravo::server {

namespace {

// A zip archive built in memory.
class ZipBuilder {
public:
    // Each step runs only if the one before succeeded, so a failed allocation never reaches
    // libarchive. The address of bytes_ is registered here as the target that append() receives.
    ZipBuilder()
        : archive_(archive_write_new()) {
        ok_ = archive_ && archive_write_set_format_zip(archive_.get()) == ARCHIVE_OK &&
              // Unbuffered: no padding after the archive's end.
              archive_write_set_bytes_per_block(archive_.get(), 0) == ARCHIVE_OK &&
              archive_write_open(archive_.get(), &bytes_, nullptr, &append, nullptr) == ARCHIVE_OK;
    }
    // The open archive keeps the address of this object's bytes_, so a copy's output would still
    // go to the original's string.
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
        // The header from add() has already stated the full size, so the blocks must add up to
        // exactly that. For 2.5 MiB the parts are 1 MiB, 1 MiB and 0.5 MiB.
        for (std::size_t left = size; ok_ && left > 0;) {
            const std::size_t part = std::min(left, block.size());
            ok_ = archive_write_data(archive_.get(), block.data(), part) ==
                  static_cast<la_ssize_t>(part);
            left -= part;
        }
    }
    // The archive's bytes; nothing when any step failed.
    std::optional<std::string> finish() {
        // Closing writes the zip's central directory, without which the archive is incomplete, so
        // bytes_ must not be taken before it.
        if (!ok_ || archive_write_close(archive_.get()) != ARCHIVE_OK)
            return std::nullopt;
        return bytes_;
    }

private:
    struct Deleter {
        void operator()(archive* a) const { archive_write_free(a); }
    };

    // libarchive's write callback. Returning the full length tells the library that everything was
    // taken.
    static la_ssize_t append(archive*, void* target, const void* buffer, size_t length) {
        static_cast<std::string*>(target)->append(static_cast<const char*>(buffer), length);
        return static_cast<la_ssize_t>(length);
    }

    // `statedSize` is the size of data the caller writes itself after the content.
    void add(const std::string& name, unsigned type, unsigned mode, const std::string& content,
             const std::string& linkTarget, std::size_t statedSize = 0) {
        // After a failure further entries are ignored, so callers can add without checking and
        // learn the outcome from finish().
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
        // The size belongs to the header, which goes out before the data, so bytes that addZeros
        // writes later have to be counted now.
        archive_entry_set_size(entry.get(), static_cast<la_int64_t>(content.size() + statedSize));
        // The header must come before the data. Folders, links and empty files have no content and
        // stop after it; a short write counts as a failure.
        ok_ = archive_write_header(archive_.get(), entry.get()) == ARCHIVE_OK &&
              (content.empty() ||
               archive_write_data(archive_.get(), content.data(), content.size()) ==
                   static_cast<la_ssize_t>(content.size()));
    }

    std::unique_ptr<archive, Deleter> archive_;
    std::string bytes_;
    bool ok_ = false;
};

std::optional<std::string> readWholeFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return std::nullopt;
    return content;
}

} // namespace

std::optional<std::string> zipSkinFolder(const std::filesystem::path& skins,
                                         const std::string& name) {
    namespace fs = std::filesystem;
    // A slash or ".." could lead out of the skins folder, and system calls would end the path at a
    // null character. An empty skins path would make the name relative to the working directory.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
        name.find('\0') != std::string::npos || skins.empty())
        return std::nullopt;
    const fs::path folder = skins / name;
    std::error_code error;
    // The link test is needed because is_directory follows links and would accept one that points
    // to a folder elsewhere.
    if (fs::is_symlink(folder, error) || !fs::is_directory(folder, error))
        return std::nullopt;

    std::vector<fs::directory_entry> entries;
    // The iterator doesn't descend into linked folders by default, so leaving out the link itself
    // keeps its target's contents out too.
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        if (!it->is_symlink())
            entries.push_back(*it);
    }
    // A failed step also ends the loop; without this test a partly read folder would pass for a
    // complete one.
    if (error)
        return std::nullopt;
    // Directory order is unspecified. Sorting makes the entry order repeatable and puts each
    // folder ahead of what it holds.
    std::sort(entries.begin(), entries.end(),
              [](const fs::directory_entry& a, const fs::directory_entry& b) {
                  return a.path() < b.path();
              });

    ZipBuilder zip;
    zip.addFolder(name + "/");
    for (const fs::directory_entry& entry : entries) {
        // For the skin "dark", the file "dark/img/a.bmp" under the skins folder becomes
        // "img/a.bmp" relative to the skin and "dark/img/a.bmp" in the archive.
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

namespace {

// A deliberately malicious skin archive for the extraction tests: beside a harmless skin
// folder "evil" it tries to write next to the skins folder ("../", a ".." step inside a
// path), at an absolute path, and through a link that leads out of the folder.
std::optional<std::string> buildEvilArchive() {
    ZipBuilder zip;
    zip.addFolder("evil/");
    zip.addFile("evil/settings.ini", "[skin]\r\n");
    zip.addFile("../evil-dotdot.txt", "escaped by ../\r\n");
    // From the skins folder, "evil/.." leads back to it and the second ".." to its parent, the
    // same place the entry before aims at.
    zip.addFile("evil/../../evil-inner-dotdot.txt", "escaped by an inner ..\r\n");
    zip.addFile(evilAbsolutePath, "escaped by an absolute path\r\n");
    // The link must precede the file below it, so that an extractor going in order has already
    // made it when that path is written.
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
    // This path has no ".." and stays within the skins folder, so only a check against the
    // archive's own skin folder catches it.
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

} // namespace

void addSkinRoutes(httplib::Server& server, const std::filesystem::path& skins) {
    // The folder path is captured by value because the handler runs long after this call returns.
    server.Get(R"(/skins/(.*))", [skins](const httplib::Request& req, httplib::Response& res) {
        const std::string file = req.matches[1];
        std::optional<std::string> zip;
        // The fixed names are tested first, so they hide skin folders called evil, intruder or
        // bomb. Otherwise the last four characters are cut off: "dark.zip" asks for "dark", while
        // a bare ".zip" is too short and gets the 404.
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
}

} // namespace lyravo::server
