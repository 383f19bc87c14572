// The reference server's library without a server process: its command line, its catalogue
// search and where sign-in may send the browser back to.

#include "commandline.h"
#include "mediaroutes.h"
#include "siteroutes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace lyravo::server;

namespace {

// Holds the arguments alone, with no program name in front, as UTF-8.
std::vector<std::string> arguments(const QStringList& list) {
    std::vector<std::string> args;
    for (const QString& argument : list)
        args.push_back(argument.toStdString());
    return args;
}

// The options that differ from the defaults, as "name=value" in a fixed order.
QStringList changedOptions(const Options& options) {
    // Comparing with a fresh Options keeps the default values out of the test tables. An option
    // given with its default value is therefore not listed.
    const Options defaults;
    QStringList changed;
    const auto add = [&changed](const char* name, const std::string& value) {
        changed.append(QString::fromLatin1(name) + u'=' + QString::fromStdString(value));
    };
    if (options.port != defaults.port)
        add("port", std::to_string(options.port));
    if (options.startPage != defaults.startPage)
        add("start-page", options.startPage == StartPage::Bench ? "bench" : "player");
    if (options.country != defaults.country)
        add("country", options.country);
    if (options.countryDelayMs != defaults.countryDelayMs)
        add("country-delay", std::to_string(options.countryDelayMs));
    if (options.logPath != defaults.logPath)
        add("log", options.logPath);
    if (options.signIn != defaults.signIn)
        add("sign-in", options.signIn ? "on" : "off");
    // The two versions are optionals, so they are listed whenever they were set, even to an empty
    // text: "--version=" gives "version=", while leaving the option out gives nothing.
    if (options.update.version)
        add("version", *options.update.version);
    if (options.update.forcedVersion)
        add("force-version", *options.update.forcedVersion);
    // The message switches and the update folder are compared with off and empty rather than with
    // the defaults, so "off" leaves no entry.
    if (options.update.messageCentreLater)
        add("message-later", "on");
    if (options.update.messageCentreNow)
        add("message-now", "on");
    if (!options.update.updateFolder.empty())
        add("update-dir", options.update.updateFolder.string());
    return changed;
}

// The order matters, because the search rows list their files in this order. The radio entry is
// there to be left out of results, and the last one tests letters outside ASCII.
std::vector<CatalogueItem> demoCatalogue() {
    return {{"audio", "a440.mp3", "Concert Pitch", "The Tuning Forks", 14},
            {"audio", "stairs.mp3", "Stairway of Fifths", "Lyravo Synth Ensemble", 22},
            {"video", "testcard.webm", "Test Card", "Lyravo Vision", 8},
            {"radio", "radio1.mp3", "Morning Tone", "Radio Lyravo House Band", 20},
            {"audio", "umlaut.mp3", "Ständchen", "Die Größten", 30}};
}

} // namespace

// Calls the library's functions directly, so a failing row points at parsing, searching or target
// checking and not at a process or a connection.
class TestReferenceServerLib : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void commandLine_data();
    void commandLine();
    void search_data();
    void search();
    void localTargets_data();
    void localTargets();
};

// Rows that fail or show help have an empty "changed" list, which is not compared; their action
// and error text are what counts.
void TestReferenceServerLib::commandLine_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("action"); // CommandLine::Action
    QTest::addColumn<QStringList>("changed");
    QTest::addColumn<QString>("error");
    // Actions go into the table as int, and the test casts the parsed action in the same way.
    const int run = int(CommandLine::Action::Run);
    const int help = int(CommandLine::Action::ShowHelp);
    const int fail = int(CommandLine::Action::Fail);

    QTest::newRow("no arguments") << QStringList() << run << QStringList() << QString();
    QTest::newRow("port as two words")
        << QStringList{u"--port"_s, u"9000"_s} << run << QStringList{u"port=9000"_s} << QString();
    // Zero is the lowest port accepted, and the value may follow "=" as well as stand in the next
    // word.
    QTest::newRow("port with =") << QStringList{u"--port=0"_s} << run << QStringList{u"port=0"_s}
                                 << QString();
    // Mixes both ways of giving a value. The expected list follows the order of changedOptions(),
    // not of the command line: "--country" is given first, but "start-page" is listed first. The
    // lower-case "de" is kept as typed.
    QTest::newRow("every option")
        << QStringList{u"--country"_s,
                       u"de"_s,
                       u"--log=/tmp/x.log"_s,
                       u"--start-page"_s,
                       u"bench"_s,
                       u"--sign-in"_s,
                       u"on"_s,
                       u"--version"_s,
                       u"2.10"_s,
                       u"--force-version=2.20"_s,
                       u"--message-later"_s,
                       u"on"_s,
                       u"--message-now=on"_s,
                       u"--update-dir"_s,
                       u"/srv/updates"_s}
        << run
        << QStringList{u"start-page=bench"_s, u"country=de"_s,     u"log=/tmp/x.log"_s,
                       u"sign-in=on"_s,       u"version=2.10"_s,   u"force-version=2.20"_s,
                       u"message-later=on"_s, u"message-now=on"_s, u"update-dir=/srv/updates"_s}
        << QString();
    // An empty text is a valid version, unlike an empty port or log name, which are errors in the
    // rows below.
    QTest::newRow("empty version is a value")
        << QStringList{u"--version="_s} << run << QStringList{u"version="_s} << QString();
    // Repeating an option is no error; the second value replaces the first.
    QTest::newRow("later option wins") << QStringList{u"--port=1"_s, u"--port=2"_s} << run
                                       << QStringList{u"port=2"_s} << QString();
    QTest::newRow("help") << QStringList{u"--help"_s} << help << QStringList() << QString();
    // Help is settled as soon as "-h" is met. If the rest were still checked, "--bogus" would turn
    // this into a failure.
    QTest::newRow("short help") << QStringList{u"-h"_s, u"--bogus"_s} << help << QStringList()
                                << QString();

    QTest::newRow("help with a value") << QStringList{u"--help=yes"_s} << fail << QStringList()
                                       << u"option '--help' takes no value"_s;
    QTest::newRow("unknown option")
        << QStringList{u"--bogus"_s} << fail << QStringList() << u"unknown option '--bogus'"_s;
    // The message quotes the whole argument with its "=1", whereas the one for "--help=yes" names
    // only the option.
    QTest::newRow("unknown option with value")
        << QStringList{u"--bogus=1"_s} << fail << QStringList() << u"unknown option '--bogus=1'"_s;
    QTest::newRow("stray argument")
        << QStringList{u"8470"_s} << fail << QStringList() << u"unexpected argument '8470'"_s;
    // The option is the last word, so there is no next word to take as its value.
    QTest::newRow("missing value")
        << QStringList{u"--port"_s} << fail << QStringList() << u"option '--port' needs a value"_s;
    // One past the highest port, 65535. The message quotes the value as it was typed.
    QTest::newRow("port too large") << QStringList{u"--port"_s, u"65536"_s} << fail << QStringList()
                                    << u"invalid port '65536': expected a number from 0 to 65535"_s;
    QTest::newRow("negative port") << QStringList{u"--port=-1"_s} << fail << QStringList()
                                   << u"invalid port '-1': expected a number from 0 to 65535"_s;
    // The whole text has to be a number; reading the leading 80 and ignoring the "x" would wrongly
    // accept it.
    QTest::newRow("port with trailing text")
        << QStringList{u"--port=80x"_s} << fail << QStringList()
        << u"invalid port '80x': expected a number from 0 to 65535"_s;
    // An empty value counts as given, so the error is about an invalid port and not about a
    // missing value.
    QTest::newRow("empty port") << QStringList{u"--port="_s} << fail << QStringList()
                                << u"invalid port '': expected a number from 0 to 65535"_s;
    QTest::newRow("three-letter country")
        << QStringList{u"--country=GBR"_s} << fail << QStringList()
        << u"invalid country 'GBR': expected two letters, e.g. GB"_s;
    QTest::newRow("country with a digit")
        << QStringList{u"--country=G1"_s} << fail << QStringList()
        << u"invalid country 'G1': expected two letters, e.g. GB"_s;
    QTest::newRow("country delay") << QStringList{u"--country-delay"_s, u"300"_s} << run
                                   << QStringList{u"country-delay=300"_s} << QString();
    // One past the limit of 60000 milliseconds, so the limit itself is not tested here.
    QTest::newRow("country delay past a minute")
        << QStringList{u"--country-delay=60001"_s} << fail << QStringList()
        << u"invalid delay '60001': expected milliseconds from 0 to 60000"_s;
    QTest::newRow("negative country delay")
        << QStringList{u"--country-delay=-5"_s} << fail << QStringList()
        << u"invalid delay '-5': expected milliseconds from 0 to 60000"_s;
    QTest::newRow("unknown start page")
        << QStringList{u"--start-page=home"_s} << fail << QStringList()
        << u"invalid start page 'home': expected player or bench"_s;
    QTest::newRow("empty log name") << QStringList{u"--log="_s} << fail << QStringList()
                                    << u"option '--log' needs a file name"_s;
    QTest::newRow("switch neither on nor off")
        << QStringList{u"--sign-in=yes"_s} << fail << QStringList()
        << u"option '--sign-in' takes on or off"_s;
    // On and off are matched in lower case only, unlike search texts, where letter case doesn't
    // matter.
    QTest::newRow("message switch in capitals")
        << QStringList{u"--message-now"_s, u"ON"_s} << fail << QStringList()
        << u"option '--message-now' takes on or off"_s;
}

// The action is compared first, so a row that parses to the wrong outcome stops there. The error
// text is compared for each outcome and must be empty for a run or for help.
void TestReferenceServerLib::commandLine() {
    QFETCH(QStringList, args);
    QFETCH(int, action);
    QFETCH(QStringList, changed);
    QFETCH(QString, error);
    const CommandLine parsed = parseCommandLine(arguments(args));
    QCOMPARE(int(parsed.action), action);
    QCOMPARE(QString::fromStdString(parsed.error), error);
    // Options are compared only for a run; what they hold after help or a failure is left open.
    if (parsed.action == CommandLine::Action::Run)
        QCOMPARE(changedOptions(parsed.options), changed);
}

void TestReferenceServerLib::search_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("files");
    QTest::newRow("empty lists every playable item, radio songs left out")
        << QString()
        << QStringList{u"a440.mp3"_s, u"stairs.mp3"_s, u"testcard.webm"_s, u"umlaut.mp3"_s};
    // Blanks around a query are dropped before matching, so two blanks count as an empty query.
    QTest::newRow("blanks only list everything")
        << u"  "_s
        << QStringList{u"a440.mp3"_s, u"stairs.mp3"_s, u"testcard.webm"_s, u"umlaut.mp3"_s};
    QTest::newRow("title, any letter case") << u"concert"_s << QStringList{u"a440.mp3"_s};
    // A match may lie anywhere in the text: this is the end of "Lyravo Synth Ensemble".
    QTest::newRow("artist") << u"synth ensemble"_s << QStringList{u"stairs.mp3"_s};
    QTest::newRow("surrounding blanks ignored")
        << u" Test Card "_s << QStringList{u"testcard.webm"_s};
    // Lower-casing only A to Z would miss this one, since "Ä" has to match "ä" as well.
    QTest::newRow("non-ASCII, any letter case") << u"STÄNDCHEN"_s << QStringList{u"umlaut.mp3"_s};
    // Letters are matched one for one, so "SS" doesn't find the "ß" in "Die Größten"; the next row
    // finds it with the same letter.
    QTest::newRow("sharp s is not SS") << u"GRÖSSTEN"_s << QStringList();
    QTest::newRow("non-ASCII") << u"größten"_s << QStringList{u"umlaut.mp3"_s};
    QTest::newRow("radio song is no item") << u"Morning Tone"_s << QStringList();
    QTest::newRow("nothing found") << u"zzz"_s << QStringList();
}

// Runs the search on the demo catalogue and reads the JSON text back, so both the choice of items
// and the form of the result are checked.
void TestReferenceServerLib::search() {
    QFETCH(QString, query);
    QFETCH(QStringList, files);
    const QJsonDocument json = QJsonDocument::fromJson(
        QByteArray::fromStdString(searchResultsJson(demoCatalogue(), query.toStdString())));
    // Text that can't be parsed gives a null document and fails here. A search without matches
    // must still give an array, an empty one.
    QVERIFY(json.isArray());
    QStringList found;
    for (const QJsonValue& value : json.array()) {
        const QJsonObject result = value.toObject();
        const QString url = result.value(u"url"_s).toString();
        QVERIFY(url.startsWith(u"/media/"_s));
        // Seven is the length of "/media/", so "/media/a440.mp3" leaves "a440.mp3".
        found.append(url.mid(7));
        // toString() is empty for a missing key and for a value that is no string, so one check
        // covers both; the key is the message on failure.
        for (const char* key : {"kind", "title", "artist"})
            QVERIFY2(!result.value(QLatin1StringView(key)).toString().isEmpty(), key);
        // toInt() gives 0 when the key is missing or no number, so that fails as well.
        QVERIFY(result.value(u"seconds"_s).toInt() > 0);
    }
    // Compares the order and the number of results too, so a duplicate or an extra item fails the
    // row.
    QCOMPARE(found, files);
}

void TestReferenceServerLib::localTargets_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("local");
    QTest::newRow("start page") << u"/v2/index.php?country=GB"_s << true;
    // A single slash is enough to be local; nothing has to follow it.
    QTest::newRow("root") << u"/"_s << true;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("other site") << u"https://example.org/"_s << false;
    // It begins with a slash, but browsers take what follows "//" as a host name.
    QTest::newRow("scheme-relative") << u"//example.org/"_s << false;
    // The literal holds one backslash, which browsers read as a slash, so it would act like the
    // row above.
    QTest::newRow("backslash") << u"/\\example.org/"_s << false;
    QTest::newRow("tab") << u"/\t/example.org/"_s << false;
    // The character stands at the end, where it can't form a host name: a control character is
    // refused wherever it is.
    QTest::newRow("delete character") << u"/a\x7F"_s << false;
}

void TestReferenceServerLib::localTargets() {
    QFETCH(QString, target);
    QFETCH(bool, local);
    QCOMPARE(isLocalTarget(target.toStdString()), local);
}

QTEST_GUILESS_MAIN(TestReferenceServerLib)
#include "tst_referenceserver_lib.moc"
