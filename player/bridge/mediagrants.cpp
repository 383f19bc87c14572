#include "player/bridge/mediagrants.h"

#include "common/files.h"
#include "common/urlcode.h"
#include "player/bridge/localmedia.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace lyravo {
namespace {

// A path the scheme may serve: absolute, with no empty, "." or ".." steps that could lead
// somewhere other than what it names.
bool isPlainAbsolutePath(const QString& path) {
    if (!path.startsWith(u'/') || path.contains(QChar(0)))
        return false;
    const QStringList steps = path.mid(1).split(u'/');
    for (const QString& step : steps) {
        if (step.isEmpty() || step == u"." || step == u"..")
            return false;
    }
    return true;
}

} // namespace

QStringList fileUrlPathsIn(QStringView text) {
    // URLEncode leaves only letters, digits, "%" and "+", so the encoded form ends at the
    // first other character.
    static const QRegularExpression encoded(QStringLiteral("file%3A%2F%2F[A-Za-z0-9%+]+"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression plain(QStringLiteral("file://(/[^\\t\\r\\n]+)"));
    QStringList paths;
    for (const QRegularExpressionMatch& match : encoded.globalMatch(text)) {
        const QString url = URLDecode(match.capturedView());
        if (url.startsWith(u"file://", Qt::CaseInsensitive))
            paths.append(url.mid(7));
    }
    for (const QRegularExpressionMatch& match : plain.globalMatch(text)) {
        // A plain URL has its special characters percent-encoded, or none at all.
        paths.append(QUrl::fromPercentEncoding(match.captured(1).toUtf8()));
    }
    return paths;
}

MediaGrants::MediaGrants(QString ledgerPath)
    : ledgerPath_(std::move(ledgerPath)) {}

void MediaGrants::grantFileUrlsIn(QStringView text) {
    grantFiles(fileUrlPathsIn(text));
}

void MediaGrants::grantRecordedFileUrlsIn(QStringView text) {
    loadLedger();
    for (const QString& path : fileUrlPathsIn(text)) {
        if (ledger_.contains(path))
            files_.insert(path);
    }
}

void MediaGrants::grantPlaylistFileUrlsIn(QStringView text) {
    loadLedger();
    QStringList media;
    for (const QString& path : fileUrlPathsIn(text)) {
        if (ledger_.contains(path))
            files_.insert(path);
        else if (isMediaFile(QStringView(path).sliced(path.lastIndexOf(u'/') + 1)))
            media.append(path);
    }
    grantFiles(media);
}

void MediaGrants::grantFiles(const QStringList& paths) {
    loadLedger();
    bool recorded = false;
    for (const QString& path : paths) {
        if (!isPlainAbsolutePath(path))
            continue;
        files_.insert(path);
        if (!ledger_.contains(path)) {
            ledger_.insert(path);
            recorded = true;
        }
    }
    if (recorded)
        saveLedger();
}

// Read once, when first needed: a run that hands nothing and has no store pays nothing.
void MediaGrants::loadLedger() {
    if (ledgerLoaded_ || ledgerPath_.isEmpty())
        return;
    ledgerLoaded_ = true;
    const std::optional<QString> text = readTextFile(ledgerPath_);
    if (!text)
        return;
    for (QStringView line : QStringView(*text).split(u'\n', Qt::SkipEmptyParts)) {
        const QString path = QUrl::fromPercentEncoding(line.trimmed().toLatin1());
        if (isPlainAbsolutePath(path))
            ledger_.insert(path);
    }
}

// Sorted, so that the file does not change its order from run to run.
void MediaGrants::saveLedger() const {
    if (ledgerPath_.isEmpty())
        return;
    QStringList paths(ledger_.begin(), ledger_.end());
    std::sort(paths.begin(), paths.end());
    QString text;
    for (const QString& path : paths)
        text += QString::fromLatin1(QUrl::toPercentEncoding(path)) + u"\r\n";
    writeTextFile(ledgerPath_, text);
}

void MediaGrants::grantTypedAddress(const QString& address) {
    const QUrl url(address.trimmed());
    // "file://server/share/..." names another machine's file: nothing of this one.
    if (url.isLocalFile() && url.host().isEmpty())
        grantFile(url.path(QUrl::FullyDecoded));
}

QString MediaGrants::fileFor(const QUrl& url, const QUrl& initiator,
                             const QString& playerServer) const {
    const QString origin = urlOrigin(initiator.toString());
    if (origin.isEmpty() || origin != urlOrigin(playerServer))
        return {};
    const QString path = url.path(QUrl::FullyDecoded);
    if (!isPlainAbsolutePath(path) || !files_.contains(path))
        return {};
    const QFileInfo file(path);
    if (!file.isFile() || !file.isReadable())
        return {};
    return path;
}

} // namespace lyravo
