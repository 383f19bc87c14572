#include "player/bridge/mediagrants.h"

#include "common/urlcode.h"

#include <QFileInfo>
#include <QRegularExpression>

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

bool sameOrigin(const QUrl& a, const QUrl& b) {
    return a.isValid() && b.isValid() && !a.host().isEmpty() &&
           a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
           a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
           a.port(a.scheme() == u"https" ? 443 : 80) == b.port(b.scheme() == u"https" ? 443 : 80);
}

} // namespace

void MediaGrants::grantFile(const QString& path) {
    if (isPlainAbsolutePath(path))
        files_.insert(path);
}

void MediaGrants::grantFileUrlsIn(QStringView text) {
    // URLEncode leaves only letters, digits, "%" and "+", so the encoded form ends at the
    // first other character.
    static const QRegularExpression encoded(QStringLiteral("file%3A%2F%2F[A-Za-z0-9%+]+"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression plain(QStringLiteral("file://(/[^\\t\\r\\n]+)"));
    for (const QRegularExpressionMatch& match : encoded.globalMatch(text)) {
        const QString url = URLDecode(match.capturedView());
        if (url.startsWith(u"file://", Qt::CaseInsensitive))
            grantFile(url.mid(7));
    }
    for (const QRegularExpressionMatch& match : plain.globalMatch(text)) {
        // A plain URL has its special characters percent-encoded, or none at all.
        grantFile(QUrl::fromPercentEncoding(match.captured(1).toUtf8()));
    }
}

void MediaGrants::grantTypedAddress(const QString& address) {
    const QUrl url(address.trimmed());
    // "file://server/share/..." names another machine's file: nothing of this one.
    if (url.isLocalFile() && url.host().isEmpty())
        grantFile(url.path(QUrl::FullyDecoded));
}

QString MediaGrants::fileFor(const QUrl& url, const QUrl& initiator,
                             const QString& playerServer) const {
    if (!sameOrigin(initiator, QUrl(playerServer)))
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
