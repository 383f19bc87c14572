#include "common/urlcode.h"
#include "player/bridge/localmedia.h"
#include "player/bridge/mediagrants.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace lyravo;

namespace {

const QString kServer = u"http://127.0.0.1:8470"_s;
const QUrl kPlayerPage(u"http://127.0.0.1:8470"_s);

// The media scheme URL the page makes of a path: each step percent-encoded.
QUrl mediaUrl(const QString& path) {
    QStringList steps = path.split(u'/');
    for (QString& step : steps)
        step = QString::fromUtf8(QUrl::toPercentEncoding(step));
    return QUrl(u"lyravo-media:"_s + steps.join(u'/'));
}

} // namespace

// Only files handed to the page, asked for by the player server's page, are served.
class MediaGrantsTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;
    QString path(const QString& name) const { return dir_.path() + u'/' + name; }
    void makeFile(const QString& name) {
        QDir(dir_.path()).mkpath(QFileInfo(path(name)).path());
        QFile file(path(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("ID3");
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(dir_.isValid()); }

    void handedOverFilesAreServed_data() {
        QTest::addColumn<QString>("name");
        // pick, folder list, encoded or plain playlist text, typed into the Open URL window
        QTest::addColumn<QString>("how");
        QTest::newRow("picked") << u"a.mp3"_s << u"pick"_s;
        QTest::newRow("picked, blanks and quotes") << u"it's \"a\" song.mp3"_s << u"pick"_s;
        QTest::newRow("picked, not ASCII") << u"Café del Mar.ogg"_s << u"pick"_s;
        QTest::newRow("folder import list") << u"sub/b c.wav"_s << u"folder"_s;
        QTest::newRow("playlist text, encoded url") << u"d+e%.mp3"_s << u"encoded"_s;
        QTest::newRow("playlist text, plain url") << u"f g.mp3"_s << u"plain"_s;
        QTest::newRow("typed file url") << u"h #1 100%.mp3"_s << u"typed"_s;
        QTest::newRow("typed, capital scheme and raw blanks") << u"i j.mp3"_s << u"typed raw"_s;
    }
    void handedOverFilesAreServed() {
        QFETCH(QString, name);
        QFETCH(QString, how);
        makeFile(name);
        const QString file = path(name);
        MediaGrants grants;
        if (how == u"pick") {
            grants.grantFile(file);
        } else if (how == u"folder") {
            // The folder import's list: marker, encoded URL, marker, encoded URL.
            grants.grantFileUrlsIn(QString(u"::LVFolder::"_s + fileUrl(path(u"other.mp3"_s)) +
                                           u"::LVFolder::"_s + fileUrl(file)));
        } else if (how == u"encoded") {
            grants.grantFileUrlsIn(
                QString(u"LYRAVO-PLAYLIST 1\r\nTitle\t"_s + fileUrl(file) + u"\t\r\n"_s));
        } else if (how == u"typed") {
            grants.grantTypedAddress(QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded));
        } else if (how == u"typed raw") {
            grants.grantTypedAddress(u"  FILE://"_s + file + u' ');
        } else {
            grants.grantFileUrlsIn(QString(u"LYRAVO-PLAYLIST 1\r\nTitle\t"_s +
                                           QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded) +
                                           u"\r\n"_s));
        }
        QCOMPARE(grants.fileFor(mediaUrl(file), kPlayerPage, kServer), file);
    }

    void everythingElseIsRefused_data() {
        QTest::addColumn<QString>("requested"); // relative to the folder, or absolute
        QTest::addColumn<QUrl>("initiator");
        const QUrl page = kPlayerPage;
        QTest::newRow("not handed over") << u"other.mp3"_s << page;
        QTest::newRow("dot-dot step to a handed-over file") << u"sub/../granted.mp3"_s << page;
        QTest::newRow("dot step") << u"./granted.mp3"_s << page;
        QTest::newRow("doubled slash") << u"/granted.mp3"_s << page;
        QTest::newRow("folder handed over") << u"folder"_s << page;
        QTest::newRow("vanished file") << u"vanished.mp3"_s << page;
        QTest::newRow("page of another server") << u"granted.mp3"_s << QUrl(u"http://evil.test"_s);
        QTest::newRow("other port of the same host")
            << u"granted.mp3"_s << QUrl(u"http://127.0.0.1:8471"_s);
        QTest::newRow("other scheme of the same host")
            << u"granted.mp3"_s << QUrl(u"https://127.0.0.1:8470"_s);
        QTest::newRow("no page (typed into the address bar)") << u"granted.mp3"_s << QUrl();
        QTest::newRow("page from the disk") << u"granted.mp3"_s << QUrl(u"file:///tmp/x.html"_s);
    }
    void everythingElseIsRefused() {
        QFETCH(QString, requested);
        QFETCH(QUrl, initiator);
        makeFile(u"granted.mp3"_s);
        makeFile(u"other.mp3"_s);
        makeFile(u"vanished.mp3"_s);
        QDir(dir_.path()).mkpath(u"folder"_s);
        QDir(dir_.path()).mkpath(u"sub"_s);
        MediaGrants grants;
        for (const QString& name : {u"granted.mp3"_s, u"folder"_s, u"vanished.mp3"_s})
            grants.grantFile(path(name));
        QVERIFY(QFile::remove(path(u"vanished.mp3"_s)));

        const QString asked = dir_.path() + u'/' + requested;
        QVERIFY(grants.fileFor(mediaUrl(asked), initiator, kServer).isEmpty());
        // The same file asked for properly is served, so the refusal is the row's reason.
        if (requested.endsWith(u"granted.mp3"_s) && initiator == kPlayerPage)
            QCOMPARE(grants.fileFor(mediaUrl(path(u"granted.mp3"_s)), initiator, kServer),
                     path(u"granted.mp3"_s));
    }

    // Texts and typed addresses that only look like file URLs grant nothing outside what
    // they name.
    void textsGrantOnlyTheFilesTheyName_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("typed"); // into the Open URL window, else a handed-over text
        QTest::newRow("http address") << u"Song\thttp://127.0.0.1:8470/media/a440.mp3"_s << false;
        QTest::newRow("relative file url") << u"file%3Aetc%2Fpasswd"_s << false;
        QTest::newRow("dot-dot inside an encoded url")
            << u"x\tfile%3A%2F%2F%2Ftmp%2F%2E%2E%2Fetc%2Fpasswd"_s << false;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("typed web address naming a file url")
            << u"http://127.0.0.1:8470/?u=file:///etc/passwd"_s << true;
        QTest::newRow("typed file url of another machine") << u"file://server/etc/passwd"_s << true;
        QTest::newRow("typed dot-dot") << u"file:///tmp/../etc/passwd"_s << true;
        QTest::newRow("typed relative file url") << u"file:etc/passwd"_s << true;
        QTest::newRow("typed empty") << QString() << true;
    }
    void textsGrantOnlyTheFilesTheyName() {
        QFETCH(QString, text);
        QFETCH(bool, typed);
        MediaGrants grants;
        if (typed)
            grants.grantTypedAddress(text);
        else
            grants.grantFileUrlsIn(text);
        QCOMPARE(grants.size(), 0);
        QVERIFY(grants.fileFor(mediaUrl(u"/etc/passwd"_s), kPlayerPage, kServer).isEmpty());
    }

    // The page writes its playlist store itself; at the next start only the files the host
    // handed over in an earlier run are served from it, whatever else the page put there.
    void storeGrantsOnlyWhatTheLedgerKnows_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("how"); // how the file was handed over in the earlier run
        QTest::addColumn<bool>("served");
        QTest::newRow("picked") << u"a.mp3"_s << u"pick"_s << true;
        QTest::newRow("folder import") << u"b c.mp3"_s << u"folder"_s << true;
        QTest::newRow("typed") << u"d.mp3"_s << u"typed"_s << true;
        QTest::newRow("recalled playlist") << u"e.mp3"_s << u"recall"_s << true;
        // The page's own URL form cannot carry a line break; the plain form can.
        QTest::newRow("line break in the name") << u"f\ng.mp3"_s << u"pick"_s << true;
        QTest::newRow("percent and plus in the name") << u"100% + 1.mp3"_s << u"pick"_s << true;
        QTest::newRow("named by the page only") << u"secret.txt"_s << u"page"_s << false;
        QTest::newRow("handed, but the ledger is gone") << u"h.mp3"_s << u"forgotten"_s << false;
    }
    void storeGrantsOnlyWhatTheLedgerKnows() {
        QFETCH(QString, name);
        QFETCH(QString, how);
        QFETCH(bool, served);
        makeFile(name);
        const QString file = path(name);
        const QString ledger = path(u"ledger-"_s + QString::fromLatin1(QTest::currentDataTag()));
        {
            MediaGrants earlier(ledger);
            if (how == u"pick" || how == u"forgotten")
                earlier.grantFiles({file});
            else if (how == u"folder")
                earlier.grantFileUrlsIn(QString(u"::LVFolder::"_s + fileUrl(file)));
            else if (how == u"typed")
                earlier.grantTypedAddress(QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded));
            else if (how == u"recall")
                earlier.grantPlaylistFileUrlsIn(
                    QString(u"LYRAVO-PLAYLIST 1\r\nTitle\t"_s + fileUrl(file)));
        }
        if (how == u"forgotten")
            QVERIFY(QFile::remove(ledger));

        MediaGrants next(ledger);
        const QString url = name.contains(u'\n')
                                ? QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded)
                                : fileUrl(file);
        const QString store = u"LYRAVO-PLAYLIST 1\r\nTitle\t"_s + url + u"\r\n"_s;
        next.grantRecordedFileUrlsIn(store);
        QCOMPARE(next.fileFor(mediaUrl(file), kPlayerPage, kServer), served ? file : QString());
    }

    // A recalled playlist file may have been written by anyone, the page included: the
    // files it names are served when the host handed them over before, or when they are
    // media files, never a file of secrets it merely names.
    void recalledPlaylistGrantsKnownOrMediaFiles_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("known"); // picked in an earlier run
        QTest::addColumn<bool>("served");
        QTest::newRow("media file from elsewhere") << u"a.mp3"_s << false << true;
        QTest::newRow("media file, capital extension") << u"B.Mp3"_s << false << true;
        QTest::newRow("other file from elsewhere") << u"id_rsa"_s << false << false;
        QTest::newRow("other file, media name on its folder")
            << u"c.mp3/id_rsa"_s << false << false;
        QTest::newRow("other file picked earlier") << u"notes.txt"_s << true << true;
    }
    void recalledPlaylistGrantsKnownOrMediaFiles() {
        QFETCH(QString, name);
        QFETCH(bool, known);
        QFETCH(bool, served);
        makeFile(name);
        const QString file = path(name);
        const QString ledger =
            path(u"recall-ledger-"_s + QString::fromLatin1(QTest::currentDataTag()));
        if (known)
            MediaGrants(ledger).grantFile(file);

        MediaGrants grants(ledger);
        grants.grantPlaylistFileUrlsIn(
            QString(u"LYRAVO-PLAYLIST 1\r\nTitle\t"_s + fileUrl(file) + u"\t\r\n"_s));
        QCOMPARE(grants.fileFor(mediaUrl(file), kPlayerPage, kServer), served ? file : QString());
        // What it served, it remembers for the playlist store of the next run.
        MediaGrants next(ledger);
        next.grantRecordedFileUrlsIn(fileUrl(file));
        QCOMPARE(next.fileFor(mediaUrl(file), kPlayerPage, kServer), served ? file : QString());
    }

    // The ledger is the host's: a damaged one grants nothing it does not plainly name.
    void damagedLedgerGrantsNothingElse() {
        makeFile(u"kept.mp3"_s);
        const QString ledger = path(u"damaged-ledger"_s);
        QFile out(ledger);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(QUrl::toPercentEncoding(path(u"kept.mp3"_s)) +
                  "\r\nrelative%2Fx\r\n%2Ftmp%2F..%2Fetc%2Fpasswd\r\n\xFF\xFE\r\n");
        out.close();
        MediaGrants grants(ledger);
        grants.grantRecordedFileUrlsIn(
            QString(fileUrl(path(u"kept.mp3"_s)) + u'\t' + fileUrl(u"/etc/passwd"_s)));
        QCOMPARE(grants.size(), 1);
        QCOMPARE(grants.fileFor(mediaUrl(path(u"kept.mp3"_s)), kPlayerPage, kServer),
                 path(u"kept.mp3"_s));
    }
};

QTEST_GUILESS_MAIN(MediaGrantsTest)
#include "tst_mediagrants.moc"
