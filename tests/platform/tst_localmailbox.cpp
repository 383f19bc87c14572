/*
 * Checks how programs of one user pass texts to each other through sockets in a private folder,
 * and how they find each other through marker files next to those sockets. Most tests put sender
 * and receiver in one process and one thread, so waiting has to go through the event loop or the
 * other side never runs. Raw sockets and a plain QLocalServer stand in where a test needs exact
 * bytes, a stalled peer or a chosen answer. On the wire a text is a four-byte big-endian length
 * and the body, answered by one byte that is nonzero when the text was handled. The tests share no
 * state, as a fresh temporary folder is made for each run.
 */
#include "platform/localmailbox.h"
#include "tests/support/testenvironment.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace lyravo;

namespace lyravo {
// Readable lists in failure messages.
char* toString(const QList<PartnerWindow>& windows) {
    // A window shows as mailbox, ready flag and process id, for example {1234 ready 99}, or {1234
    // - 99} when it is not ready.
    QStringList shown;
    for (const PartnerWindow& window : windows)
        shown << u"{%1 %2 %3}"_s.arg(window.mailbox)
                     .arg(window.ready ? u"ready"_s : u"-"_s)
                     .arg(window.processId);
    // Qt Test frees the returned text with delete[], so it has to be a qstrdup copy and not a
    // pointer into the temporary byte array.
    return qstrdup(shown.join(u", "_s).toUtf8().constData());
}
} // namespace lyravo

namespace {

// Counts the bytes of the encoded body, without the four length bytes. A body of exactly this size
// must pass and one byte more must fail, and the tests check both sides.
constexpr qsizetype kMaxTextBytes = 1024 * 1024;

// Big-endian whatever the machine uses: a length of 5 gives the bytes 00 00 00 05.
QByteArray lengthBytes(quint32 length) {
    QByteArray bytes(4, '\0');
    qToBigEndian(length, bytes.data());
    return bytes;
}

QByteArray frameOf(const QByteArray& body) {
    return lengthBytes(quint32(body.size())) + body;
}

// Uses lstat so that a symbolic link is reported itself and not its target. The mask drops the
// file type and keeps the permission bits; -1 means the path could not be examined.
int fileMode(const QString& path) {
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return -1;
    return int(status.st_mode & 07777);
}

// QDir::System is needed because QDir leaves socket files out without it, and a folder holding
// only a mailbox socket would look empty.
QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

// The count includes the descriptor that reading this folder opens, so only the difference between
// two calls means something. The links of sockets here resolve to no file, which is another reason
// why entries() asks for QDir::System.
int openDescriptors() {
    return int(entries(u"/proc/self/fd"_s).size());
}

// A socket file nobody listens on, as a crashed program leaves it.
bool leaveDeadSocket(const QString& path) {
    // Binding creates the file and closing the descriptor does not remove it. As listen() is never
    // called, the file stays but a connection to it is refused. The path must fit into sun_path
    // together with its terminating zero, which the copy includes.
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()) + 1);
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const bool bound =
        ::bind(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(descriptor);
    return bound;
}

QByteArray markerText(qint64 mailbox, qint64 createdAt, bool ready = false) {
    QByteArray text = QByteArray::number(mailbox) + "\r\n" + QByteArray::number(createdAt) +
                      "\r\n" + QByteArray::number(QCoreApplication::applicationPid()) + "\r\n";
    if (ready)
        text += "ready\r\n";
    return text;
}

bool writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A connection made by hand, to send what a real sender would not.
class RawPeer {
public:
    // The connection may not be up when the constructor returns, so the tests wait for connected()
    // before they write.
    explicit RawPeer(const QString& socketPath) { socket_.connectToServer(socketPath); }

    bool connected() const { return socket_.state() == QLocalSocket::ConnectedState; }
    // The flush hands the bytes to the system now, so that a close() right after it does not throw
    // them away with the write buffer.
    void write(const QByteArray& bytes) {
        socket_.write(bytes);
        socket_.flush();
    }
    void close() { socket_.abort(); }
    // Serves the event loop until the mailbox answers or closes the connection; its answer.
    QByteArray awaitAnswer() {
        // Polls with qWait because the mailbox runs in this same thread and could not answer
        // during a blocking wait. An empty result means closed or out of time, so a test that
        // expects a close has to check connected() as well.
        const QDeadlineTimer deadline(20s);
        while (socket_.bytesAvailable() == 0 && connected() && !deadline.hasExpired())
            QTest::qWait(5);
        return socket_.readAll();
    }

private:
    QLocalSocket socket_;
};

// Asks as user "nobody" over a raw socket and reports what came back, in the exit code:
// 0 closed without an answer, 1 answered, 2 neither within 10 s, 3 and up could not try.
// Runs in a forked child, so it only makes system calls.
int askAsAnotherUser(const char* socketPath, const QByteArray& frame) {
    // The group has to go first: after setuid the process is no longer root and may not change its
    // group.
    constexpr uid_t kNobody = 65534;
    if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
        return 3;
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Copies one byte less than the array holds, so the zero from the initializer still ends the
    // path if it is cut.
    std::strncpy(address.sun_path, socketPath, sizeof address.sun_path - 1);
    if (::connect(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return 4;
    // Limits the read below. When the ten seconds pass, read fails with EAGAIN, which becomes exit
    // code 2.
    const timeval wait{10, 0};
    ::setsockopt(descriptor, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    // The mailbox may drop the connection before the text is even written: refused too.
    if (::send(descriptor, frame.constData(), size_t(frame.size()), MSG_NOSIGNAL) != frame.size())
        return errno == EPIPE || errno == ECONNRESET ? 0 : 5;
    char answer = 0;
    const ssize_t got = ::read(descriptor, &answer, 1);
    if (got == 1)
        return 1;
    // A read of zero bytes is an orderly close and an error other than EAGAIN, such as a reset, is
    // an abrupt one. Both count as closed without an answer.
    return got < 0 && errno == EAGAIN ? 2 : 0;
}

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data supplies the rows for the
// slot of the same name. init() and cleanup() run around each row, not just around each test.
class TestLocalMailbox : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void deliversTexts_data();
    void deliversTexts();
    void decodesTheBytesOfARawSender_data();
    void decodesTheBytesOfARawSender();
    void takesOneTextPerConnection_data();
    void takesOneTextPerConnection();
    void sendsWithoutAMailboxOfItsOwn();
    void replyFromInsideTheHandlerArrivesWhileTheSenderWaits();
    void sendFailsAtOnce_data();
    void sendFailsAtOnce();
    void sendGivesUpAfterTheAnswerTimeout_data();
    void sendGivesUpAfterTheAnswerTimeout();
    void sendFramesTheTextAndReadsTheAnswer_data();
    void sendFramesTheTextAndReadsTheAnswer();
    void receiverClosedByItsOwnHandler();

    void badPeersAreDroppedAndTheNextTextIsAnswered_data();
    void badPeersAreDroppedAndTheNextTextIsAnswered();
    void servesSeveralConnectionsAtOnce();
    void closesSilentAndStalledConnections();
    void handlesAFloodAndKeepsNoConnections();
    void refusesPeersOfOtherUsers();
    void stoppedMailboxTakesNoMoreTexts();
    void textTakenBeforeTheStopIsAnswered();

    void listsPartnersInCreationOrder();
    void equalCreationTimesGoByName();
    void markerFollowsThePartnerProperty();
    void closingRemovesSocketAndMarker();
    void cleansUpAfterAProgramThatCrashed();
    void leavesUnreadableMarkersAlone();

    void defaultFolderIsInTheRuntimeFolder();
    void makesTheFolderPrivate_data();
    void makesTheFolderPrivate();
    void refusesAFolderThatIsNotTheUsersOwn_data();
    void refusesAFolderThatIsNotTheUsersOwn();

private:
    // Only names the folder and does not create it. A test that puts files there before a mailbox
    // has been opened must make the folder first.
    QString folder() const { return dir_->path() + u"/lyravo"_s; }
    std::unique_ptr<QTemporaryDir> dir_;
};

void TestLocalMailbox::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
}

void TestLocalMailbox::cleanup() {
    // Deletes the temporary folder with whatever the test left in it. The mailboxes are locals of
    // the test functions, so they are already gone by now.
    dir_.reset();
}

void TestLocalMailbox::deliversTexts_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("ascii") << u"lyravo:play?id=12"_s;
    QTest::newRow("utf-8") << u"caf\u00e9 \u266b"_s;
    QTest::newRow("line ends") << u"one\r\ntwo\n"_s;
    QTest::newRow("empty") << QString();
    // This character takes two bytes in UTF-8, so the body is 200 000 bytes long and the character
    // count cannot pass for the length.
    QTest::newRow("100 000 characters") << QString(100000, u'\u00e9');
    QTest::newRow("largest text, 1 MiB") << QString(kMaxTextBytes, u'a');
}

// send() returns once the text has been handled or has failed, so the spies can be read straight
// away without another wait. The second spy makes sure that the text does not come back to its
// sender.
void TestLocalMailbox::deliversTexts() {
    QFETCH(QString, text);
    LocalMailbox sender(folder());
    LocalMailbox receiver(folder());
    QSignalSpy received(&receiver, &Mailbox::textReceived);
    QSignalSpy echoed(&sender, &Mailbox::textReceived);

    QVERIFY(sender.send(receiver.handle(), text));
    QCOMPARE(received.size(), 1);
    QCOMPARE(received.at(0).at(0).toString(), text);
    QVERIFY(echoed.isEmpty());
}

// Bytes that are not valid UTF-8 are read as Windows-1252, and the choice is made for the whole
// text. In the cut sequence the lone C3 therefore becomes one character of its own instead of a
// replacement sign.
void TestLocalMailbox::decodesTheBytesOfARawSender_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("utf-8") << QByteArray("\xC3\xA9t\xC3\xA9") << u"\u00e9t\u00e9"_s;
    QTest::newRow("windows-1252") << QByteArray("\xE9t\xE9 \x80") << u"\u00e9t\u00e9 \u20ac"_s;
    QTest::newRow("cut utf-8 sequence") << QByteArray("ab\xC3") << u"ab\u00c3"_s;
    QTest::newRow("garbage with a zero byte")
        << QByteArray("\xFF\xFE\x00\x81", 4) << QString::fromUtf16(u"\u00ff\u00fe\u0000\u0081", 4);
}

// A mailbox listens on a socket named after its handle in decimal, so handle 1234 is reached at
// the file 1234 in the folder. Asking for the handle is also what makes sure that the mailbox is
// open before the peer connects.
void TestLocalMailbox::decodesTheBytesOfARawSender() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    LocalMailbox receiver(folder());
    QSignalSpy received(&receiver, &Mailbox::textReceived);
    RawPeer peer(folder() + u'/' + QString::number(receiver.handle()));
    QTRY_VERIFY(peer.connected());

    peer.write(frameOf(bytes));
    QCOMPARE(peer.awaitAnswer(), QByteArray("\x01"));
    QCOMPARE(received.size(), 1);
    QCOMPARE(received.at(0).at(0).toString(), text);
}

void TestLocalMailbox::takesOneTextPerConnection_data() {
    QTest::addColumn<QByteArray>("after"); // what the peer writes once it has its answer
    QTest::newRow("another text") << frameOf("two");
    // Too short to be a length, so nothing may come of it. A mailbox that looked at its old buffer
    // again on new bytes would report the first text twice.
    QTest::newRow("one stray byte") << QByteArray("x");
}

// Bytes after the answered text must not hand the same text over a second time.
void TestLocalMailbox::takesOneTextPerConnection() {
    QFETCH(QByteArray, after);
    LocalMailbox receiver(folder());
    QSignalSpy received(&receiver, &Mailbox::textReceived);
    RawPeer peer(folder() + u'/' + QString::number(receiver.handle()));
    QTRY_VERIFY(peer.connected());
    peer.write(frameOf("one"));
    QCOMPARE(peer.awaitAnswer(), QByteArray("\x01"));

    peer.write(after);
    // Nothing signals that the bytes were ignored, so the test serves the event loop for a while
    // to give a second delivery the chance to show up.
    QTest::qWait(200);
    QCOMPARE(received.size(), 1);
    QCOMPARE(received.at(0).at(0).toString(), u"one"_s);
}

void TestLocalMailbox::sendsWithoutAMailboxOfItsOwn() {
    LocalMailbox receiver(folder());
    const qint64 handle = receiver.handle();
    QSignalSpy received(&receiver, &Mailbox::textReceived);
    {
        // The inner block destroys the sender before the folder is listed, so a file it had left
        // behind would be seen.
        LocalMailbox senderOnly(folder());
        QVERIFY(senderOnly.send(handle, u"lyravo:open"_s));
    }
    QCOMPARE(received.size(), 1);
    // The sender opened no mailbox: the receiver's socket is the only file.
    QCOMPARE(entries(folder()), QStringList{QString::number(handle)});
}

void TestLocalMailbox::replyFromInsideTheHandlerArrivesWhileTheSenderWaits() {
    LocalMailbox first(folder());
    LocalMailbox second(folder());
    // Both handles are taken before the first send, so that the first mailbox is already open when
    // the reply comes for it.
    const qint64 firstHandle = first.handle();
    const qint64 secondHandle = second.handle();
    QStringList events;
    connect(&second, &Mailbox::textReceived, this, [&](const QString& text) {
        events << u"second got "_s + text;
        const bool replied = second.send(firstHandle, u"Confirmed:"_s + text);
        events << (replied ? u"reply handled"_s : u"reply failed"_s);
    });
    connect(&first, &Mailbox::textReceived, this,
            [&](const QString& text) { events << u"first got "_s + text; });

    // Two sends are nested here. The first waits in its event loop, where the second mailbox's
    // handler runs and sends its reply; that send waits in turn while the first mailbox takes the
    // reply. The inner send must end before the outer one can, which fixes the order of the four
    // events.
    const bool sent = first.send(secondHandle, u"play"_s);
    events << (sent ? u"text handled"_s : u"text failed"_s);
    QCOMPARE(events, (QStringList{u"second got play"_s, u"first got Confirmed:play"_s,
                                  u"reply handled"_s, u"text handled"_s}));
}

void TestLocalMailbox::sendFailsAtOnce_data() {
    QTest::addColumn<QString>("target"); // how the handle is found
    QTest::addColumn<QString>("text");
    const QString text = u"lyravo:play"_s;
    QTest::newRow("zero") << u"0"_s << text;
    QTest::newRow("negative") << u"-5"_s << text;
    // 2147483648 is 2^31, one more than the largest signed 32-bit number.
    QTest::newRow("beyond 31 bits") << u"2147483648"_s << text;
    QTest::newRow("no such mailbox") << u"1234"_s << text;
    QTest::newRow("nobody listens") << u"dead"_s << text;
    QTest::newRow("text over 1 MiB") << u"live"_s << QString(kMaxTextBytes + 1, u'a');
    // 524 289 characters of two bytes each make 1 048 578 bytes, two over the limit, although the
    // character count is only about half of it. The size must be checked after encoding.
    QTest::newRow("utf-8 over 1 MiB") << u"live"_s << QString(kMaxTextBytes / 2 + 1, u'\u00e9');
}

void TestLocalMailbox::sendFailsAtOnce() {
    QFETCH(QString, target);
    QFETCH(QString, text);
    LocalMailbox sender(folder());
    LocalMailbox receiver(folder());
    QSignalSpy received(&receiver, &Mailbox::textReceived);
    // Much longer than the limit on the clock below, so a send that waited for an answer would be
    // noticed.
    sender.setAnswerTimeout(60s);
    // The words "live" and "dead" are not numbers and give 0 here; the branches below put the real
    // handle in its place.
    qint64 handle = target.toLongLong();
    if (target == u"live"_s) {
        handle = receiver.handle();
    } else if (target == u"dead"_s) {
        handle = 4321;
        QVERIFY(QDir().mkpath(folder()));
        QVERIFY(leaveDeadSocket(folder() + u"/4321"_s));
    }

    QElapsedTimer clock;
    clock.start();
    QVERIFY(!sender.send(handle, text));
    // Far below the answer timeout: it did not wait for an answer that cannot come.
    QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(received.isEmpty());
}

void TestLocalMailbox::sendGivesUpAfterTheAnswerTimeout_data() {
    QTest::addColumn<bool>("rawReceiver");
    QTest::newRow("handler outlasts the wait") << false;
    QTest::newRow("receiver never answers") << true;
}

void TestLocalMailbox::sendGivesUpAfterTheAnswerTimeout() {
    QFETCH(bool, rawReceiver);
    LocalMailbox sender(folder());
    LocalMailbox receiver(folder());
    QLocalServer silent;
    // Also opens the receiver and with it makes the folder, which the plain server below needs in
    // order to listen there.
    qint64 handle = receiver.handle();
    if (rawReceiver) {
        // The server accepts connections but nobody reads from them or answers, so only the
        // timeout can end the send.
        handle = 777;
        QVERIFY(silent.listen(folder() + u"/777"_s));
    }
    int calls = 0;
    connect(&receiver, &Mailbox::textReceived, this, [&] {
        // Only the first text is slow. The wait of 1500 ms is far longer than the 200 ms that the
        // sender allows, so the answer comes too late.
        if (++calls == 1)
            QTest::qWait(1500);
    });
    sender.setAnswerTimeout(200ms);

    QVERIFY(!sender.send(handle, u"first"_s));
    if (!rawReceiver) {
        // The receiver got over it: the next text is answered.
        QCOMPARE(calls, 1);
        // A generous limit, so that this send can only fail if the receiver did not recover from
        // the first one.
        sender.setAnswerTimeout(20s);
        QVERIFY(sender.send(handle, u"second"_s));
        QCOMPARE(calls, 2);
    }
}

void TestLocalMailbox::sendFramesTheTextAndReadsTheAnswer_data() {
    QTest::addColumn<QByteArray>("answer"); // empty: the receiver closes without one
    QTest::addColumn<bool>("handled");
    QTest::newRow("answer 1") << QByteArray("\x01") << true;
    // The length is given because the zero byte would otherwise end the literal and leave an empty
    // array, which stands for a close without an answer.
    QTest::newRow("answer 0") << QByteArray("\x00", 1) << false;
    QTest::newRow("any other nonzero answer") << QByteArray("\x02") << true;
    QTest::newRow("closed without an answer") << QByteArray() << false;
}

void TestLocalMailbox::sendFramesTheTextAndReadsTheAnswer() {
    QFETCH(QByteArray, answer);
    QFETCH(bool, handled);
    QLocalServer receiver;
    QVERIFY(QDir().mkpath(folder()));
    QVERIFY(receiver.listen(folder() + u"/777"_s));
    QByteArray got;
    connect(&receiver, &QLocalServer::newConnection, this, [&] {
        QLocalSocket* socket = receiver.nextPendingConnection();
        // The socket pointer is captured by value because it is a local of the outer lambda, which
        // has returned by the time bytes arrive.
        connect(socket, &QLocalSocket::readyRead, this, [&, socket] {
            got += socket->readAll();
            // A frame can arrive in several pieces, so the bytes are collected until the four
            // length bytes and the announced body are there. The first check keeps the length from
            // being read out of fewer than four bytes.
            if (got.size() < 4 || got.size() < 4 + qFromBigEndian<quint32>(got.constData()))
                return;
            if (answer.isEmpty())
                socket->abort();
            else
                socket->write(answer);
        });
    });
    LocalMailbox sender(folder());

    QCOMPARE(sender.send(777, u"caf\u00e9"_s), handled);
    // The accented letter takes two bytes, so the length is 5 and the frame 9 bytes. The literal
    // is split after the length because c, a and f are hex digits and would be read as part of the
    // escape. The size is given because of the zero bytes.
    QCOMPARE(got, QByteArray("\x00\x00\x00\x05"
                             "caf\xC3\xA9",
                             9));
}

void TestLocalMailbox::receiverClosedByItsOwnHandler() {
    LocalMailbox sender(folder());
    // Held by pointer so that the handler can destroy the mailbox in the middle of its own signal.
    // The mailbox must not touch itself after that, and the sender sees the connection close
    // without an answer.
    auto receiver = std::make_unique<LocalMailbox>(folder());
    const qint64 handle = receiver->handle();
    bool handled = false;
    // Quitting on a text: the mailbox goes away while its connection is being served.
    connect(receiver.get(), &Mailbox::textReceived, this, [&] {
        handled = true;
        receiver.reset();
    });

    QVERIFY(!sender.send(handle, u"lyravo:exit"_s));
    QVERIFY(handled);
    QVERIFY(!QFile::exists(folder() + u'/' + QString::number(handle)));
}

void TestLocalMailbox::badPeersAreDroppedAndTheNextTextIsAnswered_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("peerCloses"); // or waits for the mailbox to close
    QTest::newRow("connects and closes") << QByteArray() << true;
    QTest::newRow("half a length, closes") << QByteArray(2, '\0') << true;
    // Announces ten bytes and sends three, so the mailbox is still waiting for seven when the peer
    // goes away.
    QTest::newRow("half a text, closes") << lengthBytes(10) + "abc" << true;
    QTest::newRow("length over 1 MiB") << lengthBytes(kMaxTextBytes + 1) << false;
    // As a signed number this would be -1 and slip under an upper limit, and adding the four
    // length bytes in 32 bits would wrap around to 3.
    QTest::newRow("largest length") << lengthBytes(0xFFFFFFFF) + "abc" << false;
    // The first four bytes, "GET ", read as a length of 1 195 725 856, so this is refused for its
    // size like the rows above.
    QTest::newRow("garbage") << QByteArray("GET / HTTP/1.1\r\nHost: x\r\n\r\n") << false;
}

void TestLocalMailbox::badPeersAreDroppedAndTheNextTextIsAnswered() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, peerCloses);
    LocalMailbox sender(folder());
    LocalMailbox receiver(folder());
    QSignalSpy received(&receiver, &Mailbox::textReceived);
    RawPeer peer(folder() + u'/' + QString::number(receiver.handle()));
    QTRY_VERIFY(peer.connected());

    peer.write(bytes);
    if (peerCloses)
        peer.close();
    else
        QCOMPARE(peer.awaitAnswer(), QByteArray());
    // Tells a close by the mailbox from a wait that ran out, since awaitAnswer() returns nothing
    // in both cases.
    QVERIFY(!peer.connected());

    QVERIFY(sender.send(receiver.handle(), u"next"_s));
    QCOMPARE(received.size(), 1);
    QCOMPARE(received.at(0).at(0).toString(), u"next"_s);
}

void TestLocalMailbox::servesSeveralConnectionsAtOnce() {
    LocalMailbox receiver(folder());
    QStringList texts;
    connect(&receiver, &Mailbox::textReceived, this, [&](const QString& text) { texts << text; });
    const QString path = folder() + u'/' + QString::number(receiver.handle());
    std::vector<std::unique_ptr<RawPeer>> peers;
    for (int i = 0; i < 3; ++i) {
        peers.push_back(std::make_unique<RawPeer>(path));
        QTRY_VERIFY(peers.back()->connected());
        const QByteArray body = "text " + QByteArray::number(i);
        // Six bytes are the whole length and "te". The rest, "xt " and the number, follows in the
        // second loop.
        peers.back()->write(frameOf(body).left(6)); // the length and part of the text
    }
    QTest::qWait(100); // the mailbox reads the beginnings
    QVERIFY(texts.isEmpty());

    // Finishes the connections in reverse order. A buffer shared between connections would mix up
    // the texts, and serving them strictly in turn would leave the last one unanswered.
    for (int i = 2; i >= 0; --i) {
        peers.at(size_t(i))->write("xt " + QByteArray::number(i));
        QCOMPARE(peers.at(size_t(i))->awaitAnswer(), QByteArray("\x01"));
    }
    QCOMPARE(texts, (QStringList{u"text 2"_s, u"text 1"_s, u"text 0"_s}));
}

// A closing program takes no more texts: one that arrives afterwards, on a connection made
// before, is left unanswered and its sender fails (so it takes the text elsewhere), and a new
// sender finds neither the mailbox nor its partner property.
void TestLocalMailbox::stoppedMailboxTakesNoMoreTexts() {
    LocalMailbox sender(folder());
    LocalMailbox receiver(folder());
    QStringList texts;
    connect(&receiver, &Mailbox::textReceived, this, [&](const QString& text) { texts << text; });
    const qint64 handle = receiver.handle();
    receiver.setPartnerProperty(handle);
    RawPeer early(folder() + u'/' + QString::number(handle));
    QTRY_VERIFY(early.connected());
    QTest::qWait(50); // the mailbox takes the connection

    // The receiver object lives on to the end of the test, so the refusals and the empty folder
    // below come from this call and not from its destructor.
    receiver.stopReceiving();
    early.write(frameOf("lyravo:addchannel/late"));

    QCOMPARE(early.awaitAnswer(), QByteArray());
    QVERIFY(!early.connected());
    QVERIFY(!sender.send(handle, u"lyravo:addchannel/later"_s));
    QCOMPARE(texts, QStringList());
    QCOMPARE(sender.partnerWindows(), QList<PartnerWindow>());
    QCOMPARE(entries(folder()), QStringList());
}

// A text whose handler closes the program was taken: its sender learns so.
void TestLocalMailbox::textTakenBeforeTheStopIsAnswered() {
    LocalMailbox sender(folder());
    LocalMailbox receiver(folder());
    // Unlike a mailbox destroyed in its handler, one that is only stopped there still sends the
    // answer for the text in hand.
    connect(&receiver, &Mailbox::textReceived, this, [&] { receiver.stopReceiving(); });
    QVERIFY(sender.send(receiver.handle(), u"lyravo:exit"_s));
}

void TestLocalMailbox::closesSilentAndStalledConnections() {
    LocalMailbox receiver(folder());
    QSignalSpy received(&receiver, &Mailbox::textReceived);
    const QString path = folder() + u'/' + QString::number(receiver.handle());
    RawPeer silent(path);
    RawPeer stalled(path);
    QTRY_VERIFY(silent.connected() && stalled.connected());
    // The stalled peer announces ten bytes and sends three. The silent one sends nothing, so the
    // time limit has to start with the connection and not with the first byte.
    stalled.write(lengthBytes(10) + "abc");

    // The mailbox gives up on both after 10 s without progress.
    QTRY_VERIFY_WITH_TIMEOUT(!silent.connected() && !stalled.connected(), 20000);
    QVERIFY(received.isEmpty());
}

void TestLocalMailbox::handlesAFloodAndKeepsNoConnections() {
    LocalMailbox sender(folder());
    LocalMailbox receiver(folder());
    const qint64 handle = receiver.handle();
    QStringList texts;
    connect(&receiver, &Mailbox::textReceived, this, [&](const QString& text) { texts << text; });
    // Taken after the handle was asked for, so the receiver's listening socket is already in the
    // count.
    const int descriptorsBefore = openDescriptors();

    int handled = 0;
    for (int i = 0; i < 1000; ++i)
        handled += sender.send(handle, QString::number(i)) ? 1 : 0;
    QCOMPARE(handled, 1000);
    QCOMPARE(texts.size(), 1000);
    QCOMPARE(texts.first(), u"0"_s);
    QCOMPARE(texts.last(), u"999"_s);
    QVERIFY(sender.send(handle, u"next"_s));
    QCOMPARE(texts.last(), u"next"_s);
    // Finished connections are let go, not kept open.
    QTRY_COMPARE(receiver.findChildren<QLocalSocket*>().size(), 0);
    // Catches sockets that are not children of the receiver, which the check above would miss. The
    // small margin allows for descriptors that are not connections left open.
    QTRY_VERIFY2(openDescriptors() <= descriptorsBefore + 4,
                 qPrintable(QString::number(openDescriptors() - descriptorsBefore)));
}

void TestLocalMailbox::refusesPeersOfOtherUsers() {
    if (::geteuid() != 0)
        QSKIP("connecting as another user needs root");
    LocalMailbox receiver(folder());
    QSignalSpy received(&receiver, &Mailbox::textReceived);
    const QString socketPath = folder() + u'/' + QString::number(receiver.handle());
    // Opened up, as a careless setup would, so the other user reaches the socket at all.
    QVERIFY(QFile::setPermissions(dir_->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                    QFileDevice::ExeOwner | QFileDevice::ExeOther));
    // Others may pass through the folder but not list it, and the next line lets them connect.
    // This has to come after the handle was asked for, because opening the mailbox sets the folder
    // to 0700. With the file permissions out of the way, only the mailbox's own check of the peer
    // can refuse.
    QVERIFY(::chmod(QFile::encodeName(folder()).constData(), 0711) == 0);
    QVERIFY(::chmod(QFile::encodeName(socketPath).constData(), 0777) == 0);
    // Path and frame are prepared before the fork, so the child has no memory to allocate for
    // them.
    const QByteArray path = QFile::encodeName(socketPath);
    const QByteArray frame = frameOf("lyravo:play");

    // Has to be set up before the message appears. Qt Test also fails the test if the expected
    // warning never comes.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"refusing a connection"_s));
    const pid_t child = ::fork();
    // _exit skips the destructors and exit handlers the child inherited, which could otherwise
    // remove the parent's files.
    if (child == 0)
        ::_exit(askAsAnotherUser(path.constData(), frame));
    QVERIFY(child > 0);
    int status = 0;
    bool ended = false;
    // Polls without blocking, because the parent must serve its event loop to refuse the child.
    // Once the child has been collected, a further waitpid would fail, so the flag stops the call
    // when the macro evaluates the condition again.
    QTRY_VERIFY_WITH_TIMEOUT(ended || (ended = ::waitpid(child, &status, WNOHANG) == child), 20000);
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);
    QVERIFY(received.isEmpty());
}

void TestLocalMailbox::listsPartnersInCreationOrder() {
    LocalMailbox finder(folder());
    LocalMailbox early(folder());
    LocalMailbox middle(folder());
    LocalMailbox late(folder());
    const qint64 pid = QCoreApplication::applicationPid();
    // The properties are set in another order than the mailboxes were made. The expected list
    // follows the setting, so the order comes from the time in the marker and not from the objects
    // or their handles.
    late.setPartnerProperty(late.handle());
    early.setPartnerProperty(early.handle());
    middle.setPartnerProperty(middle.handle());
    early.setPartnerReady();

    QCOMPARE(finder.partnerWindows(), (QList<PartnerWindow>{{late.handle(), false, pid},
                                                            {early.handle(), true, pid},
                                                            {middle.handle(), false, pid}}));

    // The marker as documented: handle, time, process id, ready; CR LF line ends.
    QFile marker(folder() + u'/' + QString::number(early.handle()) + u".window"_s);
    QVERIFY(marker.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = marker.readAll().split('\n');
    // Four lines that each end in a line feed split into five parts, the last one empty. The line
    // with the creation time is not compared, as its value is not known here.
    QCOMPARE(lines.size(), 5);
    QCOMPARE(lines.at(0), QByteArray::number(early.handle()) + '\r');
    QCOMPARE(lines.at(2), QByteArray::number(pid) + '\r');
    QCOMPARE(lines.at(3), QByteArray("ready\r"));
}

void TestLocalMailbox::equalCreationTimesGoByName() {
    LocalMailbox finder(folder());
    // Enough markers that a sort by time alone would not keep name order by chance.
    std::vector<std::unique_ptr<LocalMailbox>> mailboxes;
    // The map sorts by time and then by name, which is just the order expected from
    // partnerWindows().
    std::map<std::pair<qint64, QString>, PartnerWindow> expected;
    for (int i = 0; i < 24; ++i) {
        mailboxes.push_back(std::make_unique<LocalMailbox>(folder()));
        const qint64 handle = mailboxes.back()->handle();
        // Gives the times 1000, 1010 and 1020 in turn, so eight markers share each of them. They
        // are written by hand because setPartnerProperty() offers no way to choose the time.
        const qint64 createdAt = 1000 + (i % 3) * 10;
        const bool ready = i % 2 == 0;
        // Names compare as text: "123.window" comes before "45.window".
        const QString name = QString::number(handle) + u".window"_s;
        QVERIFY(writeBytes(folder() + u'/' + name, markerText(handle, createdAt, ready)));
        expected[{createdAt, name}] = {handle, ready, QCoreApplication::applicationPid()};
    }
    QList<PartnerWindow> inOrder;
    for (const auto& entry : expected)
        inOrder.append(entry.second);

    QCOMPARE(finder.partnerWindows(), inOrder);
}

void TestLocalMailbox::markerFollowsThePartnerProperty() {
    LocalMailbox finder(folder());
    LocalMailbox first(folder());
    LocalMailbox second(folder());
    const qint64 pid = QCoreApplication::applicationPid();

    second.setPartnerReady(); // no marker yet: nothing happens
    QCOMPARE(finder.partnerWindows(), QList<PartnerWindow>{});

    second.setPartnerProperty(second.handle());
    first.setPartnerProperty(first.handle());
    second.setPartnerReady();
    second.setPartnerProperty(second.handle()); // the same value keeps time and ready flag
    QCOMPARE(finder.partnerWindows(),
             (QList<PartnerWindow>{{second.handle(), true, pid}, {first.handle(), false, pid}}));

    // Another value replaces the marker: set now, not ready.
    second.setPartnerProperty(finder.handle());
    QCOMPARE(finder.partnerWindows(),
             (QList<PartnerWindow>{{first.handle(), false, pid}, {finder.handle(), false, pid}}));
    QVERIFY(!QFile::exists(folder() + u'/' + QString::number(second.handle()) + u".window"_s));

    // Zero takes the marker away, and marking the mailbox ready afterwards must not bring it back.
    second.setPartnerProperty(0);
    first.setPartnerProperty(0);
    QCOMPARE(finder.partnerWindows(), QList<PartnerWindow>{});
    first.setPartnerReady();
    QCOMPARE(entries(folder()).filter(u".window"_s), QStringList());
}

void TestLocalMailbox::closingRemovesSocketAndMarker() {
    {
        LocalMailbox mailbox(folder());
        mailbox.setPartnerProperty(mailbox.handle());
        QCOMPARE(entries(folder()).size(), 2);
    }
    QCOMPARE(entries(folder()), QStringList());
}

void TestLocalMailbox::cleansUpAfterAProgramThatCrashed() {
    LocalMailbox finder(folder());
    LocalMailbox live(folder());
    live.setPartnerProperty(live.handle());
    // One left its socket file behind, the other lost it too.
    QVERIFY(leaveDeadSocket(folder() + u"/4321"_s));
    // Both markers carry the id of this running test, so a check for a living process would keep
    // them. Only the mailbox that does not answer gives them away.
    QVERIFY(writeBytes(folder() + u"/4321.window"_s, markerText(4321, 1)));
    QVERIFY(writeBytes(folder() + u"/8765.window"_s, markerText(8765, 2, true)));

    QCOMPARE(finder.partnerWindows(),
             (QList<PartnerWindow>{{live.handle(), false, QCoreApplication::applicationPid()}}));
    const QStringList left = entries(folder());
    QVERIFY2(!left.contains(u"4321"_s) && !left.contains(u"4321.window"_s) &&
                 !left.contains(u"8765.window"_s),
             qPrintable(left.join(u' ')));
    // The live mailbox still answers after being probed.
    QVERIFY(finder.send(live.handle(), u"still here"_s));
}

void TestLocalMailbox::leavesUnreadableMarkersAlone() {
    LocalMailbox finder(folder());
    LocalMailbox live(folder());
    live.setPartnerProperty(live.handle());
    const QString liveName = QString::number(live.handle());
    // None of these can be read as a valid marker, so they are neither listed nor deleted, unlike
    // the well-formed markers of a crashed program. The last one points to a mailbox that does
    // answer, so only the mismatch between file name and content rules it out.
    const QList<std::pair<QString, QByteArray>> junk = {
        {u"empty.window"_s, QByteArray()},
        {u"words.window"_s, "hello\r\nworld\r\n"},
        {u"binary.window"_s, QByteArray("\x00\xFF\xFE\x01\n\n\n", 7)},
        {u"55.window"_s, "55\r\n100\r\n"},                         // cut short
        {u"66.window"_s, "66\r\n100\r\n-3\r\n"},                   // no process
        {u"0.window"_s, "0\r\n100\r\n12\r\n"},                     // no mailbox
        {u"77.window"_s, liveName.toUtf8() + "\r\n100\r\n12\r\n"}, // names another mailbox
    };
    for (const auto& [name, content] : junk)
        QVERIFY(writeBytes(folder() + u'/' + name, content));

    QCOMPARE(finder.partnerWindows(),
             (QList<PartnerWindow>{{live.handle(), false, QCoreApplication::applicationPid()}}));
    for (const auto& entry : junk)
        QVERIFY2(QFile::exists(folder() + u'/' + entry.first), qPrintable(entry.first));
}

void TestLocalMailbox::defaultFolderIsInTheRuntimeFolder() {
    test::TestProgramFolder environment;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    QCOMPARE(LocalMailbox::defaultFolder(), runtime + u"/lyravo"_s);

    // Made without a folder, so its socket must turn up in the place that defaultFolder() names.
    LocalMailbox mailbox;
    const qint64 handle = mailbox.handle();
    QVERIFY(handle > 0);
    QVERIFY(QFile::exists(runtime + u"/lyravo/"_s + QString::number(handle)));
}

void TestLocalMailbox::makesTheFolderPrivate_data() {
    QTest::addColumn<int>("existingMode"); // -1: missing
    QTest::newRow("missing") << -1;
    QTest::newRow("open to others") << 0755;
    // The owner may change the mode of a folder even without any permission on it, so the mailbox
    // can still open it up for itself.
    QTest::newRow("closed even to the user") << 0000;
}

void TestLocalMailbox::makesTheFolderPrivate() {
    QFETCH(int, existingMode);
    if (existingMode >= 0) {
        QVERIFY(QDir().mkdir(folder()));
        // mkdir applies the umask, so the exact mode is set in a second step.
        QVERIFY(::chmod(QFile::encodeName(folder()).constData(), mode_t(existingMode)) == 0);
    }
    LocalMailbox mailbox(folder());
    QVERIFY(mailbox.handle() > 0);
    QCOMPARE(fileMode(folder()), 0700);
}

void TestLocalMailbox::refusesAFolderThatIsNotTheUsersOwn_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("another user's folder") << u"foreign"_s;
    QTest::newRow("symbolic link to a private folder") << u"link"_s;
    QTest::newRow("a file") << u"file"_s;
}

void TestLocalMailbox::refusesAFolderThatIsNotTheUsersOwn() {
    QFETCH(QString, kind);
    // A live mailbox with a marker in the real folder, which must stay out of reach.
    LocalMailbox live(folder());
    QSignalSpy received(&live, &Mailbox::textReceived);
    live.setPartnerProperty(live.handle());
    QString unsafe = folder();
    if (kind == u"foreign"_s) {
        if (::geteuid() != 0)
            QSKIP("giving a folder to another user needs root");
        // The folder still holds the live mailbox and its marker; only the owner changes, so
        // nothing else can be the reason for the refusal.
        QVERIFY(::chown(QFile::encodeName(folder()).constData(), 12345, 12345) == 0);
    } else if (kind == u"link"_s) {
        unsafe = dir_->path() + u"/link"_s;
        // The target is a folder that a mailbox would accept, so the link itself has to be noticed
        // rather than followed.
        QVERIFY(QFile::link(folder(), unsafe));
    } else {
        unsafe = dir_->path() + u"/file"_s;
        QVERIFY(writeBytes(unsafe, "x"));
    }
    // Recorded after the folder was prepared, so that a difference later can only come from the
    // refused mailbox.
    const QStringList before = entries(folder());
    const int modeBefore = fileMode(folder());

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"refusing the mailbox folder"_s));
    LocalMailbox refused(unsafe);
    // Zero is the handle of a mailbox that could not be opened, and send() refuses it as a target
    // too.
    QCOMPARE(refused.handle(), qint64(0));
    QVERIFY(!refused.send(live.handle(), u"lyravo:play"_s));
    QCOMPARE(refused.partnerWindows(), QList<PartnerWindow>{});
    // The calls on a refused mailbox must do nothing, not even leave a marker behind.
    refused.setPartnerProperty(4242);
    refused.setPartnerReady();

    QVERIFY(received.isEmpty());
    QCOMPARE(entries(folder()), before);
    QCOMPARE(fileMode(folder()), modeBefore);
    QVERIFY(!QFile::exists(unsafe + u"/4242.window"_s));
}

// The tests need an event loop for their sockets but no display, so a main function with a plain
// QCoreApplication is enough. The moc output is included below because the Q_OBJECT class is
// defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestLocalMailbox)
#include "tst_localmailbox.moc"
