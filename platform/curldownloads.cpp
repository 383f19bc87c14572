#include "platform/curldownloads.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QUrl>

#include "platform/curlrequest.h"

#include <algorithm>
#include <chrono>
#include <memory>

namespace lyravo {
namespace {

Q_LOGGING_CATEGORY(lcDownloads, "lyravo.downloads", QtWarningMsg)

constexpr char16_t kFallbackName[] = u"download";
// The longest file name the file systems we run on accept, in bytes.
constexpr qsizetype kMaxNameBytes = 255;
// Keeps a cache full of one name from turning a download into an endless search.
constexpr int kMaxCounter = 100'000;

// The receive time-out as "nothing received for so long". libcurl's own speed floor averages
// over several seconds, so a server that stalls after a first burst would be given longer.
// The wait starts once the connection stands; until then the connect time-out rules.
class ReceiveWatch {
public:
    ReceiveWatch(const CurlLibrary& lib, CURL* handle, std::chrono::milliseconds limit)
        : lib_(lib)
        , handle_(handle)
        , limit_(limit) {}
    // libcurl calls this about once a second even while nothing arrives.
    static int progress(void* self, curl_off_t, curl_off_t received, curl_off_t, curl_off_t) {
        return static_cast<ReceiveWatch*>(self)->stalled(received) ? 1 : 0;
    }

private:
    bool stalled(curl_off_t received) {
        const auto now = std::chrono::steady_clock::now();
        curl_off_t connected = 0;
        lib_.easy_getinfo(handle_, CURLINFO_CONNECT_TIME_T, &connected);
        if (connected == 0 || received != received_) {
            received_ = received;
            last_ = now;
        }
        return now - last_ > limit_;
    }

    const CurlLibrary& lib_;
    CURL* handle_;
    std::chrono::milliseconds limit_;
    curl_off_t received_ = 0;
    std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
};

// The file being written and how much of it the download may fill.
struct CappedFile {
    QFile& file;
    qint64 largest;
    qint64 written = 0;
};

size_t writeToFile(char* data, size_t size, size_t count, void* target) {
    auto* capped = static_cast<CappedFile*>(target);
    const auto bytes = static_cast<qint64>(size * count);
    // Any other count than the one given makes libcurl abort the transfer.
    if (bytes > capped->largest - capped->written || capped->file.write(data, bytes) != bytes)
        return 0;
    capped->written += bytes;
    return size * count;
}

QString withCounter(const QString& name, int counter) {
    // A leading full stop starts a hidden name, not an extension.
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString tag = u'[' + QString::number(counter) + u']';
    if (dot <= 0)
        return name + tag;
    return name.left(dot) + tag + name.mid(dot);
}

// Opens a new file under the first free counter; a name taken meanwhile is skipped, never
// overwritten.
bool openFreeCacheFile(QFile& file, const QString& folder, const QString& url) {
    for (int counter = 1; counter <= kMaxCounter; ++counter) {
        file.setFileName(folder + u'/' + cacheFileName(url, counter));
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return true;
        if (!file.exists())
            return false;
    }
    return false;
}

QString sourceFile(const QString& cachedFile) {
    const QFileInfo info(cachedFile);
    return info.path() + u"/.sources/" + info.fileName();
}

void recordSource(const QString& cachedFile, const QString& url) {
    QDir().mkpath(QFileInfo(sourceFile(cachedFile)).path());
    QFile source(sourceFile(cachedFile));
    if (source.open(QIODevice::WriteOnly | QIODevice::Truncate))
        source.write(url.toUtf8());
}

// The URL the cached file was downloaded from; its own file URL when that is not known.
QString sourceOf(const QString& cachedFile) {
    QFile source(sourceFile(cachedFile));
    if (source.open(QIODevice::ReadOnly))
        return QString::fromUtf8(source.readAll());
    return QUrl::fromLocalFile(cachedFile).toString();
}

// The cached files, hidden ones (the sources folder) left out, in name order.
QStringList cachedFiles() {
    const QString folder = downloadCacheFolder();
    if (folder.isEmpty())
        return {};
    QStringList files;
    const QFileInfoList found =
        QDir(folder).entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& info : found)
        files.append(info.filePath());
    return files;
}

} // namespace

QString downloadCacheFolder() {
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    return cache.isEmpty() ? QString() : cache + u"/lyravo/downloads";
}

QString cacheFileName(const QString& url, int counter) {
    QString name = QUrl(url).fileName(QUrl::FullyDecoded);
    name.remove(QChar(u'\0'));
    if (name.isEmpty() || name == u"." || name == u"..")
        name = QString::fromUtf16(kFallbackName);
    QString stored = withCounter(name, counter);
    if (stored.toUtf8().size() > kMaxNameBytes)
        stored = withCounter(QString::fromUtf16(kFallbackName), counter);
    return stored;
}

CurlDownloads::CurlDownloads(DownloadTimeouts timeouts)
    : timeouts_(timeouts) {}

QString CurlDownloads::downloadFile(const QString& url, const DownloadLimits& limits) {
    const QString folder = downloadCacheFolder();
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return {};
    const QByteArray address = url.toUtf8();
    const CurlHandle curl = newGetRequest(address, timeouts_.connect);
    QFile file;
    if (!curl || !openFreeCacheFile(file, folder, url))
        return {};

    const CurlLibrary& lib = *curlLibrary();
    CURL* h = curl.get();
    // An error status ends the transfer before its body reaches the file.
    lib.easy_setopt(h, CURLOPT_FAILONERROR, 1L);
    ReceiveWatch watch(lib, h, timeouts_.receive);
    lib.easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    lib.easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &ReceiveWatch::progress);
    lib.easy_setopt(h, CURLOPT_XFERINFODATA, &watch);
    // A stated length over the limit ends the transfer before its body; a body that runs on
    // past the limit ends it at the first block too many.
    CappedFile capped{file, limits.largestFile};
    lib.easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.largestFile));
    // libcurl reads 0 as "no limit".
    lib.easy_setopt(h, CURLOPT_TIMEOUT_MS, std::max(1L, static_cast<long>(limits.total.count())));
    lib.easy_setopt(h, CURLOPT_WRITEFUNCTION, &writeToFile);
    lib.easy_setopt(h, CURLOPT_WRITEDATA, &capped);

    long status = 0;
    const CURLcode result = lib.easy_perform(h);
    const bool transferred = result == CURLE_OK &&
                             lib.easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK &&
                             status < 400;
    // A file that could not be written out whole is as good as a failed transfer.
    const bool written = file.flush() && file.error() == QFileDevice::NoError;
    file.close();
    if (transferred && written) {
        recordSource(file.fileName(), url);
        return file.fileName();
    }
    qCWarning(lcDownloads) << "download failed:" << url.left(200) << lib.easy_strerror(result)
                           << status;
    file.remove();
    return {};
}

QStringList CurlDownloads::cacheEntries() {
    QStringList urls;
    for (const QString& file : cachedFiles())
        urls.append(sourceOf(file));
    return urls;
}

void CurlDownloads::deleteCacheEntry(const QString& url) {
    for (const QString& file : cachedFiles()) {
        if (sourceOf(file) == url && QFile::remove(file))
            QFile::remove(sourceFile(file));
    }
}

} // namespace lyravo
