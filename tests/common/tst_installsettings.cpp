/*
 * Checks when install.ini is used: only if its mode and owner leave no other account able to
 * change it. Each row writes the same content, sets mode and owner, and then reads it through both
 * readInstallSettings and readInstallValue. A refused file gives a message and the built-in
 * values; a missing one gives the same values without a message.
 */
#include "common/installsettings.h"
#include "tests/support/testenvironment.h"

#include <QFile>
#include <QTest>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace lyravo;

namespace {

enum class Owner { Me, Nobody };

// The player's address ends in a slash and the site's does not; both are expected without one. The
// values differ from the built-in ones, so it shows whether the file was used.
constexpr char kContent[] = "[servers]\r\nplayer=http://player.test/\r\nsite=https://site.test\r\n"
                            "[update]\r\npublic_key=RWQkey\r\n"
                            "[encoder]\r\nbackground_md5=0123abcd\r\n";

// The unprivileged account "nobody"; 0 when the system has none.
uid_t nobody() {
    // A result of 0 is also root's own number, so the caller has to treat it as "no such account".
    const passwd* entry = ::getpwnam("nobody");
    return entry ? entry->pw_uid : 0;
}

} // namespace

// The macro specializes a template of Qt's, so it stands outside the unnamed namespace.
Q_DECLARE_METATYPE(Owner)

class TestInstallSettings : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void trustsOnlyFilesOthersCannotChange_data();
    void trustsOnlyFilesOthersCannotChange();
    void missingFileGivesDefaults();
};

void TestInstallSettings::trustsOnlyFilesOthersCannotChange_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<Owner>("owner");
    QTest::addColumn<QString>("refusal"); // a part of the refusal; empty when the file is used

    QTest::newRow("0644 own file") << 0644 << Owner::Me << QString();
    QTest::newRow("0600 own file") << 0600 << Owner::Me << QString();
    QTest::newRow("0444 own read-only file") << 0444 << Owner::Me << QString();
    QTest::newRow("0664 group may write") << 0664 << Owner::Me << u"(mode 0664)"_s;
    QTest::newRow("0646 others may write") << 0646 << Owner::Me << u"(mode 0646)"_s;
    // Write access alone decides: that others cannot read the file does not help it.
    QTest::newRow("0620 group may write, others not read") << 0620 << Owner::Me << u"(mode 0620)"_s;
    // Mode 0644 passes in the first row, so here the owner alone causes the refusal.
    QTest::newRow("0644 owned by another user")
        << 0644 << Owner::Nobody << u"belong to another user"_s;
}

void TestInstallSettings::trustsOnlyFilesOthersCannotChange() {
    QFETCH(int, mode);
    QFETCH(Owner, owner);
    QFETCH(QString, refusal);
    test::TestProgramFolder folder;
    folder.write(u"install.ini"_s, kContent);
    const QByteArray file = QFile::encodeName(folder.file(u"install.ini"_s));
    // The mode is set after writing because the umask narrows the mode of a new file but not that
    // of chmod.
    QCOMPARE(::chmod(file.constData(), mode_t(mode)), 0);
    if (owner == Owner::Nobody) {
        // Without root or the account the case cannot be set up, so the row is skipped and does
        // not fail.
        if (::geteuid() != 0 || nobody() == 0)
            QSKIP("giving a file to another user needs root and the account \"nobody\"");
        // A group of -1 leaves the group as it is.
        QCOMPARE(::chown(file.constData(), nobody(), gid_t(-1)), 0);
    }

    const InstallSettings settings = readInstallSettings(folder.path());
    const QString digest = readInstallValue(folder.path(), u"encoder"_s, u"background_md5"_s);
    if (refusal.isEmpty()) {
        QCOMPARE(settings.refusal, QString());
        QCOMPARE(settings.playerServer, u"http://player.test"_s);
        QCOMPARE(settings.webSite, u"https://site.test"_s);
        QCOMPARE(settings.updatePublicKey, u"RWQkey"_s);
        QCOMPARE(digest, u"0123abcd"_s);
        return;
    }
    QVERIFY2(settings.refused(), "the file was used");
    QVERIFY2(settings.refusal.contains(refusal), qPrintable(settings.refusal));
    QVERIFY2(settings.refusal.contains(folder.file(u"install.ini"_s)),
             "the message names the file");
    // Nothing of the refused file is taken: the built-in servers and no update key.
    QCOMPARE(settings.playerServer, u"http://127.0.0.1:8470"_s);
    QCOMPARE(settings.webSite, u"http://127.0.0.1:8470"_s);
    QCOMPARE(settings.updatePublicKey, QString());
    QCOMPARE(digest, QString());
}

void TestInstallSettings::missingFileGivesDefaults() {
    test::TestProgramFolder folder;
    const InstallSettings settings = readInstallSettings(folder.path());
    // Having no file is a normal state and not a refusal.
    QVERIFY(!settings.refused());
    QCOMPARE(settings.playerServer, u"http://127.0.0.1:8470"_s);
    QCOMPARE(settings.webSite, u"http://127.0.0.1:8470"_s);
    QCOMPARE(settings.updatePublicKey, QString());
    QCOMPARE(readInstallValue(folder.path(), u"encoder"_s, u"background_md5"_s), QString());
}

QTEST_GUILESS_MAIN(TestInstallSettings)
#include "tst_installsettings.moc"
