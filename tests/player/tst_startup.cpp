/*
 * Follows the program's start up to the first page address: settings and installation file are
 * read, the country is looked up over HTTP, and the main window navigates with the collected
 * values. The window tests build a program folder, a FakePlatform and Forms, then load either the
 * main window alone or the splash window, whose loading brings the main window with it. Files have
 * to be written before the load, which is when they are read. The last two tests use CountryLookup
 * by itself with LateHttp, so that they decide when the answer comes.
 */
#include "common/urlcode.h"
#include "common/windowshape.h"
#include "player/forms.h"
#include "player/mainwindow/frmMain.h"
#include "player/startup/countrylookup.h"
#include "player/startup/frmSplashscreen.h"
#include "player/windows/Form4.h"
#include "tests/support/testenvironment.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPromise>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace lyravo;

namespace {

// The start page and the country lookup are both expected at this server unless a test writes its
// own install.ini.
const QString kBase = u"http://127.0.0.1:8470"_s;
const QString kCountryUrl = kBase + u"/country.php"_s;

HttpResponse answer(int status, const QByteArray& body) {
    return {status, body};
}

// Answers each background GET only when the test says so, as a real network does later.
class LateHttp final : public Http {
public:
    // A blocking request gets no answer here; the lookup is tested through the background one.
    std::optional<HttpResponse> get(const QString&) override { return std::nullopt; }
    // The future is returned unfinished and stays so until answer() is called. A further call
    // would replace the promise, so only the latest request can be answered, which suits tests
    // that expect a single one.
    QFuture<std::optional<HttpResponse>> getInBackground(const QString& url) override {
        requests.append(url);
        promise = std::make_unique<QPromise<std::optional<HttpResponse>>>();
        promise->start();
        return promise->future();
    }
    // A request must have come first, or there is no promise to fulfil. Finishing it is what lets
    // the code waiting on the future go on.
    void answer(const std::optional<HttpResponse>& response) {
        promise->addResult(response);
        promise->finish();
    }

    QStringList requests;
    std::unique_ptr<QPromise<std::optional<HttpResponse>>> promise;
};

} // namespace

class TestStartup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void buildsStartNavigation_data();
    void buildsStartNavigation();
    void appliesSettingsToMembers_data();
    void appliesSettingsToMembers();
    void usesInstallationServers();
    void splashDrivesTheStart();
    void splashClosePictureEndsTheProgram();
    void installFileOthersCanChangeStopsTheStart();
    void countryLookupBegunEarlyIsAskedOnce_data();
    void countryLookupBegunEarlyIsAskedOnce();
    void countryLookupAnswersNobodyGone();
};

void TestStartup::buildsStartNavigation_data() {
    // An empty value stands for no settings file at all.
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QString>("existingSkin");
    // An optional without a value is a request that got no answer, as opposed to one answered with
    // an error status.
    QTest::addColumn<std::optional<HttpResponse>>("countryAnswer");
    QTest::addColumn<QString>("query"); // after "?", with SKIN standing for the skin's id
    QTest::addColumn<QString>("skin");  // the skin the start settles on
    QTest::addColumn<QString>("header");

    const QByteArray full = "[settings]\r\nskin=blue\r\nhq=1\r\nsync=on\r\n"
                            "[client]\r\ntoken=0123456789abcdef0123456789\r\n";
    const QString header = u"User-agent: Lyravo Player 2.00 0123456789abcdef0123456789 "_s;

    QTest::newRow("all settings, country found")
        << full << u"blue"_s << std::optional(answer(200, "DE"))
        << u"country=DE&client=2.00&sync=on&hq=1&skinid=file://SKIN"_s << u"blue"_s << header;
    // The line break in the answer goes into the address as it came, without trimming.
    QTest::newRow("country answer kept unchanged")
        << full << u"blue"_s << std::optional(answer(200, "DE\r\n"))
        << u"country=DE\r\n&client=2.00&sync=on&hq=1&skinid=file://SKIN"_s << u"blue"_s << header;
    // The body DE is ignored because of the status 500.
    QTest::newRow("country error status gives US")
        << full << u"blue"_s << std::optional(answer(500, "DE"))
        << u"country=US&client=2.00&sync=on&hq=1&skinid=file://SKIN"_s << u"blue"_s << header;
    QTest::newRow("no country answer gives US")
        << full << u"blue"_s << std::optional<HttpResponse>()
        << u"country=US&client=2.00&sync=on&hq=1&skinid=file://SKIN"_s << u"blue"_s << header;
    // The settings name blue, but that skin is not written, so default is used. The settings file
    // keeps naming blue.
    QTest::newRow("skin without marker falls back to default")
        << full << QString() << std::optional(answer(200, "FR"))
        << u"country=FR&client=2.00&sync=on&hq=1&skinid=file://SKIN"_s << u"default"_s << header;
    // The path skins/../outside does lead to a settings.ini, written by the test, so the name must
    // be refused for where it leads and not for a missing marker. Without a token the header ends
    // in two blanks, the one before it and the one after it.
    QTest::newRow("skin leading out of the skins folder")
        << QByteArray("[settings]\r\nskin=../outside\r\n") << QString()
        << std::optional(answer(200, "FR"))
        << u"country=FR&client=2.00&sync=&hq=&skinid=file://SKIN"_s << u"default"_s
        << u"User-agent: Lyravo Player 2.00  "_s;
    // Values that are missing keep their parameters in the address, with nothing after the equals
    // sign.
    QTest::newRow("no settings file")
        << QByteArray() << QString() << std::optional(answer(200, "GB"))
        << u"country=GB&client=2.00&sync=&hq=&skinid=file://SKIN"_s << u"default"_s
        << u"User-agent: Lyravo Player 2.00  "_s;
}

void TestStartup::buildsStartNavigation() {
    QFETCH(QByteArray, settings);
    QFETCH(QString, existingSkin);
    QFETCH(std::optional<HttpResponse>, countryAnswer);
    QFETCH(QString, query);
    QFETCH(QString, skin);
    QFETCH(QString, header);

    test::TestProgramFolder folder;
    folder.addSkin(u"default"_s);
    folder.write(u"outside/settings.ini"_s, "");
    if (!existingSkin.isEmpty())
        folder.addSkin(existingSkin);
    if (!settings.isEmpty())
        folder.write(u"settings.lyv"_s, settings);
    test::FakePlatform platform;
    platform.http.answers.insert(kCountryUrl, countryAnswer);
    // Declared after the folder and the platform, so it is destroyed before them, while what it
    // was built from still exists.
    Forms forms(platform.services());

    frmMain& main = forms.main();
    // On a normal start the splash window sets this. The main window is loaded alone here, so the
    // test sets it before load() builds the address.
    main.Version = u"2.00"_s;
    main.load();

    QCOMPARE(platform.http.requests, QStringList{kCountryUrl});
    QCOMPARE(main.playerskin, skin);
    const QString skinId = URLEncode(folder.file(u"skins/"_s + skin));
    QCOMPARE(main.navigatestring, skinId);
    const QList<test::Navigation>& navigations = platform.browser().navigations;
    QCOMPARE(navigations.size(), 1);
    // SKIN can be filled in only now, as the id contains the encoded path of the program folder.
    // The replacement is case-sensitive, so the parameter name skinid is left alone.
    QCOMPARE(navigations[0].url,
             kBase + u"/v2/index.php?"_s + QString(query).replace(u"SKIN"_s, skinId));
    QCOMPARE(navigations[0].headers, header);
    // Loading only reads the settings: no file may appear where there was none, and an existing
    // one must keep its bytes.
    QVERIFY2(!settings.isEmpty() || !QFile::exists(folder.file(u"settings.lyv"_s)),
             "the start never writes settings");
    if (!settings.isEmpty())
        QCOMPARE(folder.read(u"settings.lyv"_s), settings);
}

void TestStartup::appliesSettingsToMembers_data() {
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<qint16>("width");
    QTest::addColumn<qint16>("height");

    QTest::newRow("saved size") << QByteArray("[settings]\r\nwidth=12000\r\nheight=8000\r\n")
                                << qint16(12000) << qint16(8000);
    // 99999 is above 32767, the largest qint16, and tall is no number. Both fall back to the
    // defaults instead of being cut to 16 bits or becoming 0.
    QTest::newRow("sizes that are no 16-bit numbers")
        << QByteArray("[settings]\r\nwidth=99999\r\nheight=tall\r\n") << qint16(11970)
        << qint16(7170);
    QTest::newRow("missing file") << QByteArray() << qint16(11970) << qint16(7170);
}

void TestStartup::appliesSettingsToMembers() {
    QFETCH(QByteArray, settings);
    QFETCH(qint16, width);
    QFETCH(qint16, height);
    test::TestProgramFolder folder;
    // The section is added only when there is a file, which is why the checks below expect empty
    // values in the row without one.
    if (!settings.isEmpty())
        folder.write(u"settings.lyv"_s, settings + "[twitter]\r\nusername=ann\r\nautotweet=on\r\n");
    test::FakePlatform platform;
    Forms forms(platform.services());
    frmMain& main = forms.main();
    main.load();

    QCOMPARE(main.playerwidth, width);
    QCOMPARE(main.playerheight, height);
    // A saved size replaces the current size but not the defaults.
    QCOMPARE(main.defaultplayerwidth, qint16(11970));
    QCOMPARE(main.defaultplayerheight, qint16(7170));
    // The flags are texts, so the start has to set each to the word false; an empty text would not
    // pass.
    for (const QString* flag :
         {&main.maximize, &main.miniplayer, &main.fullscreenb, &main.enlargelock})
        QCOMPARE(*flag, u"false"_s);
    QCOMPARE(main.twitterusername, settings.isEmpty() ? QString() : u"ann"_s);
    QCOMPARE(main.autotweet, settings.isEmpty() ? QString() : u"on"_s);
    QVERIFY(main.ScreenWidth.toInt() > 0);
    QVERIFY(main.ScreenHeight.toInt() > 0);
    // load() prepares the shape and the flags of the window but does not show it.
    QVERIFY(!main.isVisible());
    QVERIFY2(!main.mask().isEmpty(), "the main window is clipped to its rounded region");
    QVERIFY(main.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
}

void TestStartup::usesInstallationServers() {
    test::TestProgramFolder folder;
    // One address ends in a slash and the other does not, yet both have to give exactly one slash
    // before the path that is added.
    folder.write(u"install.ini"_s, "[servers]\r\nplayer=http://player.test:9000/\r\n"
                                   "site=https://site.test\r\n");
    test::FakePlatform platform;
    Forms forms(platform.services());
    forms.main().load();
    // The country is asked of the site server, while the page below comes from the player server.
    // No answer is registered for the lookup, hence country=US.
    QCOMPARE(platform.http.requests, QStringList{u"https://site.test/country.php"_s});
    // With an empty list value(0) gives a default navigation, so the check fails instead of
    // reading past the end.
    QVERIFY(platform.browser().navigations.value(0).url.startsWith(
        u"http://player.test:9000/v2/index.php?country=US&"_s));
}

void TestStartup::splashDrivesTheStart() {
    test::TestProgramFolder folder;
    folder.addSkin(u"default"_s);
    test::FakePlatform platform;
    Forms forms(platform.services());
    frmSplashscreen& splash = forms.splash();
    // The test loads only the splash window. The version, the navigation and the sound checked
    // below all follow from this call.
    splash.load();

    frmMain& main = forms.main();
    QCOMPARE(main.Version, u"2.00"_s);
    QCOMPARE(platform.browser().navigations.size(), 1);
    QVERIFY(platform.browser().navigations[0].url.contains(u"&client=2.00&"_s));
    QCOMPARE(platform.sound.played, QStringList{folder.file(u"start.dll"_s)});
    QCOMPARE(forms.sLock, u"false"_s);
    QVERIFY(hasDropShadow(splash));
    // The text is in place while the window is still hidden.
    QCOMPARE(forms.form4().Label1->text(), u"Connecting to Lyravo Server..."_s);
    QVERIFY(!forms.form4().isVisible());
    QVERIFY(splash.isVisible());
    QCOMPARE(splash.size(), QSize(498, 214));
    QCOMPARE(splash.windowTitle(), u"Loading Lyravo..."_s);
    QVERIFY(!splash.mask().isEmpty());
    QVERIFY(!main.isVisible());
}

void TestStartup::splashClosePictureEndsTheProgram() {
    test::TestProgramFolder folder;
    test::FakePlatform platform;
    Forms forms(platform.services());
    // Connected before load(), so that a signal sent too early would be counted as well.
    QSignalSpy ended(&forms, &Forms::allUnloaded);
    frmSplashscreen& splash = forms.splash();
    splash.load();
    QVERIFY(QTest::qWaitForWindowExposed(&splash));

    // The point is x = 492, y = 7, near the top right corner of the 498 pixels wide splash.
    // childAt gives null when no child lies there, which is checked before the click.
    QWidget* closePicture = splash.childAt(498 - 6, 7);
    QVERIFY(closePicture);
    QTest::mouseClick(closePicture, Qt::LeftButton);
    // The end is checked without waiting, so the signal has to have come by the time mouseClick
    // returns.
    QCOMPARE(ended.count(), 1);
    QVERIFY(forms.loadedWindows().isEmpty());
}

void TestStartup::installFileOthersCanChangeStopsTheStart() {
    test::TestProgramFolder folder;
    folder.addSkin(u"default"_s);
    folder.write(u"install.ini"_s, "[servers]\r\nplayer=http://player.test/\r\n");
    // The write permission for the group is what makes the difference: in usesInstallationServers
    // a similar file with the permissions the fixture gives it is accepted.
    QVERIFY(QFile::setPermissions(folder.file(u"install.ini"_s),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                      QFile::WriteGroup | QFile::ReadOther));
    test::FakePlatform platform;
    Forms forms(platform.services());
    QSignalSpy ended(&forms, &Forms::allUnloaded);
    forms.splash().load();

    QCOMPARE(platform.dialogs.messages.size(), 1);
    const test::MessageShown& shown = platform.dialogs.messages.constFirst();
    QVERIFY2(shown.text.contains(folder.file(u"install.ini"_s)), qPrintable(shown.text));
    QCOMPARE(shown.icon, MessageIcon::Critical);
    // The start must stop before its first outward step, so there is no request, no page, no sound
    // and no registry operation.
    QCOMPARE(platform.http.requests, QStringList());
    QCOMPARE(platform.browser().navigations.size(), 0);
    QCOMPARE(platform.sound.played, QStringList());
    QCOMPARE(platform.registry.operations, QStringList());
    // The end may come through the event loop after load() has returned, so it is waited for.
    QTRY_COMPARE(ended.count(), 1);
    QVERIFY(forms.loadedWindows().isEmpty());
}

// The program's start begins the lookup; the main window asks for its answer later, or before
// it has come. Either way it is asked for once, and its answer follows the country rule.
void TestStartup::countryLookupBegunEarlyIsAskedOnce_data() {
    QTest::addColumn<bool>("answeredBeforeAsked");
    QTest::addColumn<std::optional<HttpResponse>>("response");
    QTest::addColumn<QString>("country");

    QTest::newRow("answered before the main window asks")
        << true << std::optional(answer(200, "DE")) << u"DE"_s;
    QTest::newRow("answered after it asks") << false << std::optional(answer(200, "DE")) << u"DE"_s;
    QTest::newRow("no answer at all") << false << std::optional<HttpResponse>() << u"US"_s;
    QTest::newRow("error status") << true << std::optional(answer(500, "DE")) << u"US"_s;
}

void TestStartup::countryLookupBegunEarlyIsAskedOnce() {
    QFETCH(bool, answeredBeforeAsked);
    QFETCH(std::optional<HttpResponse>, response);
    QFETCH(QString, country);
    LateHttp http;
    CountryLookup lookup;
    lookup.start(http, kBase);
    // The second call must join the lookup under way. A second request would show in the list of
    // requests compared at the end.
    lookup.start(http, kBase);
    if (answeredBeforeAsked)
        http.answer(response);
    QObject window;
    QStringList answered;
    // If the answer is already there, the callback has to run before this call returns, because
    // the test then compares without letting events run.
    lookup.whenAnswered(http, kBase, &window, [&](const QString& c) { answered.append(c); });
    if (!answeredBeforeAsked) {
        QVERIFY(answered.isEmpty());
        http.answer(response);
        // After a late answer the callback may be reached through the event loop, so the result is
        // waited for.
        QTRY_COMPARE(answered.size(), 1);
    }
    QCOMPARE(answered, QStringList{country});
    QCOMPARE(http.requests, QStringList{kCountryUrl});
}

void TestStartup::countryLookupAnswersNobodyGone() {
    LateHttp http;
    CountryLookup lookup;
    QStringList answered;
    {
        QObject window;
        // No start() came before, so this call has to send the request itself, or there would be
        // no promise to answer below. The window is destroyed at the end of the block while the
        // request is still open.
        lookup.whenAnswered(http, kBase, &window, [&](const QString& c) { answered.append(c); });
    }
    http.answer(answer(200, "DE"));
    // Lets events run for a while. Without it the test would also pass if the callback were merely
    // delayed.
    QTest::qWait(50);
    QVERIFY(answered.isEmpty());
}

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
