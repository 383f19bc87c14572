#pragma once

#include <QSet>
#include <QString>
#include <QStringView>
#include <QUrl>

namespace lyravo {

// The local media files the player handed to its page in this run: picked in a file dialog,
// listed by a folder import, typed as a file URL, or named in the playlist store or a recalled
// playlist file.
// Only these are served to the page through the private media scheme; nothing else on the
// disk is reachable from the page.
class MediaGrants {
public:
    // A file the user picked; `path` is absolute.
    void grantFile(const QString& path);
    // Every file URL in a text handed to the page: the player's own URL-encoded form
    // ("file%3A%2F%2F%2F...") and the plain form ("file:///...", up to a TAB or line break).
    void grantFileUrlsIn(QStringView text);
    // An address the user typed into the Open URL window, when it is a file URL of this
    // machine ("file:///...", special characters percent-encoded).
    void grantTypedAddress(const QString& address);

    // The file to serve for a request of `url` made by a page of `initiator`, or the empty
    // text when it is refused: the page is not one of `playerServer`, the path is not
    // absolute, has "." or ".." steps, was never handed over, or is not (or no longer) a
    // regular file.
    QString fileFor(const QUrl& url, const QUrl& initiator, const QString& playerServer) const;

    qsizetype size() const { return files_.size(); }

private:
    QSet<QString> files_;
};

} // namespace lyravo
