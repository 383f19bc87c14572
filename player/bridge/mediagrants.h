#pragma once

#include <QSet>
#include <QString>
#include <QStringView>
#include <QUrl>

namespace lyravo {

// The local media files the player handed to its page in this run: picked in a file dialog,
// listed by a folder import, typed as a file URL, or named in a recalled playlist file, and
// those of the playlist store that the host handed over in an earlier run.
// Only these are served to the page through the private media scheme; nothing else on the
// disk is reachable from the page.
//
// The ledger remembers across runs every file the host handed over. The playlist store is
// the page's own text, which the page can fill with any file URL it likes; so a file named
// there is granted only when the ledger knows it. Only the host writes the ledger: one
// percent-encoded path per line (every byte of any name comes back, a line break included),
// replaced as a whole.
class MediaGrants {
public:
    // The ledger's file in the program folder.
    static constexpr char16_t kLedgerFile[] = u"handedfiles.lyv";

    // Without a ledger file nothing is remembered beyond the run.
    explicit MediaGrants(QString ledgerPath = QString());

    // Files the user picked; each path is absolute. New ones are recorded in the ledger.
    void grantFiles(const QStringList& paths);
    void grantFile(const QString& path) { grantFiles({path}); }
    // Every file URL in a text handed to the page: the player's own URL-encoded form
    // ("file%3A%2F%2F%2F...") and the plain form ("file:///...", up to a TAB or line break).
    void grantFileUrlsIn(QStringView text);
    // An address the user typed into the Open URL window, when it is a file URL of this
    // machine ("file:///...", special characters percent-encoded).
    void grantTypedAddress(const QString& address);
    // The file URLs of the page's playlist store, read as grantFileUrlsIn reads them: only
    // the files the ledger knows are granted.
    void grantRecordedFileUrlsIn(QStringView text);
    // The file URLs of a playlist file the user recalled, read as grantFileUrlsIn reads
    // them. The file may come from anywhere, the page's own saved text included, so it
    // grants the files the ledger knows and, of the rest, only those named as media files.
    void grantPlaylistFileUrlsIn(QStringView text);

    // The file to serve for a request of `url` made by a page of `initiator`, or the empty
    // text when it is refused: the page is not one of `playerServer`, the path is not
    // absolute, has "." or ".." steps, was never handed over, or is not (or no longer) a
    // regular file.
    QString fileFor(const QUrl& url, const QUrl& initiator, const QString& playerServer) const;

    qsizetype size() const { return files_.size(); }

private:
    void loadLedger();
    void saveLedger() const;

    QSet<QString> files_;
    QString ledgerPath_;
    QSet<QString> ledger_;
    bool ledgerLoaded_ = false;
};

// File URLs of a text as grantFileUrlsIn reads them: the paths they name, in order.
QStringList fileUrlPathsIn(QStringView text);

} // namespace lyravo
