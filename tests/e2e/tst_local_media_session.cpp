// Local media and favourites against the real reference page in the web engine: what the
// host sends must arrive in the page's playlist and player as the user picked it. Only the
// dialogs are scripted.

#include "common/urlcode.h"
#include "platform/page.h"
#include "player/forms.h"
#include "player/mainwindow/frmMain.h"
#include "player/startup/frmSplashscreen.h"
#include "player/windows/Form10.h"
#include "tests/support/e2esession.h"
#include "tests/support/testenvironment.h"
#include "tests/support/webenginetest.h"

#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace lyravo;
using test::evaluate;

namespace {

// Drives one player session and checks that files, a folder and a favourite chosen by the user
// reach the page unharmed. The test writes a command into the page's detect field, the player
// answers its dialogs from the scripted answers, and evaluate() reads the result from the page's
// own variables. The steps build on each other: the folder fills playlist entries 0 to 2 and the
// added file becomes entry 3. Results arrive later than the command, so the first check after each
// one polls, for at most this many milliseconds.
constexpr int kCommandTimeout = 10000;
const QString kPlayer = u"player"_s;

// Joining the titles lets one comparison check their number, order and text.
QString playlistTitles(Page& page) {
    return evaluate(page, u"playlist.map(function(e){return e.title}).join('|')"_s);
}

} // namespace

class TestLocalMediaSession : public QObject {
    Q_OBJECT
public:
    explicit TestLocalMediaSession(const test::TestProgramFolder& folder)
        : folder_(folder) {}

private Q_SLOTS:
    void filesFoldersAndFavoritesReachThePage();

private:
    const test::TestProgramFolder& folder_;
};

void TestLocalMediaSession::filesFoldersAndFavoritesReachThePage() {
    test::RealPlayerSession session(folder_, QStringLiteral(LYRAVO_SERVER_BIN));
    QVERIFY(session.server().isRunning());
    folder_.write(u"stationfavs.lyv"_s, "Radio 'One' FM\r\n");
    test::FakeDialogs& dialogs = session.dialogs;
    frmMain* main = session.start();
    QVERIFY2(main, "the player page did not come up");
    Forms& forms = *session.forms();
    Page& page = main->page();

    QTemporaryDir music;
    // The names cover quotes, percent and plus signs, a non-ASCII letter and a line break, which
    // has to become a blank in the title. READ.ME is no media file and must be left out.
    for (const QString& name :
         {u"b.wav"_s, u"It's 100% + \u00E9.ogg"_s, u"line\nfeed.mp3"_s, u"READ.ME"_s}) {
        QFile file(music.path() + u'/' + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // Set before the command is written, since the dialog asks for its answer while the command is
    // carried out.
    dialogs.textAnswers = {music.path()};
    page.writeField(kPlayer, u"detect"_s, u"openfolder"_s);
    QTRY_COMPARE_WITH_TIMEOUT(playlistTitles(page), u"b.wav|It's 100% + \u00E9.ogg|line feed.mp3"_s,
                              kCommandTimeout);
    QCOMPARE(evaluate(page, u"playlist[0].url"_s),
             u"file%3A%2F%2F"_s + URLEncode(music.path()) + u"%2Fb%2Ewav"_s);

    // The single quote is dropped from the title, so "It's" becomes "Its", but the address keeps
    // it as %27 and turns blanks into plus signs.
    dialogs.fileAnswers = {{u"/m/It's \"a\" \\ 100%.mp3"_s}};
    page.writeField(kPlayer, u"detect"_s, u"addfile"_s);
    QTRY_COMPARE_WITH_TIMEOUT(evaluate(page, u"playlist.length"_s), u"4"_s, kCommandTimeout);
    QCOMPARE(evaluate(page, u"playlist[3].title"_s), u"Its \"a\" \\ 100%.mp3"_s);
    QCOMPARE(evaluate(page, u"playlist[3].url"_s),
             u"file%3A%2F%2F%2Fm%2FIt%27s+%22a%22+%5C+100%25%2Emp3"_s);

    page.writeField(kPlayer, u"detect"_s, u"showfavorites"_s);
    QTRY_VERIFY_WITH_TIMEOUT(forms.isLoaded(u"Form10"), kCommandTimeout);
    Form10& favorites = forms.form10();
    // Row 0 is the one station written to stationfavs.lyv above. Its name must keep its single
    // quotes on the page.
    favorites.List2->setCurrentRow(0);
    favorites.Command1->click();
    QTRY_COMPARE_WITH_TIMEOUT(evaluate(page, u"document.getElementById('song-name').textContent"_s),
                              u"Radio 'One' FM"_s, kCommandTimeout);

    QVERIFY(session.stop());
}

int main(int argc, char* argv[]) {
    return test::runWebEngineTest<TestLocalMediaSession>(argc, argv);
}

#include "tst_local_media_session.moc"
