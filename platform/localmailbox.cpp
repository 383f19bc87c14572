#include "platform/localmailbox.h"

#include "common/files.h"
#include "platform/mailboxframe.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QPointer>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <utility>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace lyravo {
namespace {

Q_LOGGING_CATEGORY(lcMailbox, "lyravo.mailbox", QtWarningMsg)

// Random names rarely meet; more failures than this mean something else is wrong.
constexpr int kListenAttempts = 64;

// The receiver's one-byte answer to a text (the text's frame is in mailboxframe.h).
constexpr char kHandled = 1;
// A peer that neither finishes its text nor closes this long is dropped.
constexpr std::chrono::milliseconds kStallTimeout{10000};

constexpr QLatin1StringView kMarkerSuffix(".window");
constexpr QByteArrayView kReadyLine("ready");

bool validHandle(qint64 handle) {
    return handle > 0 && handle <= kLargestMailboxHandle;
}

qint64 nanosecondsSinceEpoch() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(now).count();
}

// The folder must be the user's own real folder: a symbolic link or a folder of another user
// could hand our mailboxes and markers to someone else.
bool prepareFolder(const QString& folder) {
    const QByteArray path = QFile::encodeName(folder);
    struct stat status {};
    if (::lstat(path.constData(), &status) != 0) {
        if (errno != ENOENT)
            return false;
        if (::mkdir(path.constData(), S_IRWXU) != 0 && errno != EEXIST)
            return false;
        if (::lstat(path.constData(), &status) != 0)
            return false;
    }
    if (!S_ISDIR(status.st_mode) || status.st_uid != ::geteuid())
        return false;
    if ((status.st_mode & 07777) != S_IRWXU)
        return ::chmod(path.constData(), S_IRWXU) == 0;
    return true;
}

bool peerIsThisUser(qintptr descriptor) {
    ucred credentials{};
    socklen_t size = sizeof credentials;
    const int result =
        ::getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &size);
    return result == 0 && credentials.uid == ::geteuid();
}

enum class Presence { Listening, Gone, Unknown };

// A connect that is dropped at once. Only "no such socket" and "nobody listens" say the
// program is gone; anything else leaves the judgement open.
Presence probeMailbox(const QString& socketPath) {
    const QByteArray name = QFile::encodeName(socketPath);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (name.size() >= qsizetype(sizeof address.sun_path))
        return Presence::Unknown;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()) + 1);
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (descriptor < 0)
        return Presence::Unknown;
    const int result =
        ::connect(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    const int error = result == 0 ? 0 : errno;
    ::close(descriptor);
    // EAGAIN: the listener's queue is full, so someone is listening.
    if (result == 0 || error == EAGAIN)
        return Presence::Listening;
    if (error == ENOENT || error == ECONNREFUSED)
        return Presence::Gone;
    return Presence::Unknown;
}

struct Marker {
    qint64 mailbox = 0;
    qint64 createdAt = 0;
    qint64 processId = 0;
    bool ready = false;
};

QByteArray markerText(const Marker& marker) {
    QByteArray text = QByteArray::number(marker.mailbox) + "\r\n" +
                      QByteArray::number(marker.createdAt) + "\r\n" +
                      QByteArray::number(marker.processId) + "\r\n";
    if (marker.ready)
        text.append(kReadyLine).append("\r\n");
    return text;
}

std::optional<Marker> parseMarker(const QByteArray& text) {
    QList<QByteArray> lines = text.split('\n');
    for (QByteArray& line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
    }
    if (lines.size() < 3)
        return std::nullopt;
    Marker marker;
    bool mailboxOk = false, createdOk = false, processOk = false;
    marker.mailbox = lines[0].toLongLong(&mailboxOk);
    marker.createdAt = lines[1].toLongLong(&createdOk);
    marker.processId = lines[2].toLongLong(&processOk);
    if (!mailboxOk || !createdOk || !processOk || !validHandle(marker.mailbox) ||
        marker.processId <= 0)
        return std::nullopt;
    marker.ready = lines.size() > 3 && lines[3] == kReadyLine;
    return marker;
}

// One incoming connection: reads its one text, hands it over and answers once the handlers
// have returned. It owns the socket and deletes itself when the connection is done. A text the
// mailbox no longer takes is not answered: the connection is closed, and its sender fails.
class IncomingText : public QObject {
public:
    // Hands the text to the handlers; false when the mailbox no longer takes texts.
    using Deliver = std::function<bool(const QString&)>;

    IncomingText(QLocalSocket* socket, Deliver deliver, QObject* parent)
        : QObject(parent)
        , socket_(socket)
        , deliver_(std::move(deliver)) {
        socket->setParent(this);
        stall_.setSingleShot(true);
        stall_.setInterval(kStallTimeout);
        connect(&stall_, &QTimer::timeout, this, &IncomingText::stalled);
        connect(socket, &QLocalSocket::readyRead, this, &IncomingText::readFrame);
        connect(socket, &QLocalSocket::disconnected, this, &IncomingText::peerLeft);
        stall_.start();
    }

private:
    // One text per connection: once it is complete (or refused), later bytes are not read.
    void readFrame() {
        if (frame_.state() != MailFrameReader::State::Reading)
            return;
        while (socket_ && frame_.state() == MailFrameReader::State::Reading) {
            const QByteArray chunk = socket_->read(frame_.bytesWanted());
            if (chunk.isEmpty())
                return;
            stall_.start();
            frame_.take(chunk);
        }
        if (frame_.state() == MailFrameReader::State::Reading)
            return;
        if (frame_.state() == MailFrameReader::State::Refused) {
            qCDebug(lcMailbox) << "refusing a text of" << *frame_.length() << "bytes";
            close();
            return;
        }
        deliver();
    }

    // The handlers may run event loops of their own, in which the peer may leave or the
    // mailbox may close; both are checked after they return.
    void deliver() {
        stall_.stop();
        delivering_ = true;
        const QPointer<IncomingText> self(this);
        const bool taken = deliver_(frame_.text());
        if (!self)
            return;
        delivering_ = false;
        if (!taken || !socket_ || socket_->state() != QLocalSocket::ConnectedState) {
            close();
            return;
        }
        // The sender closes once it has the answer; the stall timer covers one that does not.
        socket_->write(QByteArray(1, kHandled));
        socket_->flush();
        stall_.start();
    }

    void peerLeft() {
        if (!delivering_)
            close();
    }

    void stalled() {
        qCDebug(lcMailbox) << "dropping a stalled connection";
        close();
    }

    void close() {
        if (closed_)
            return;
        closed_ = true;
        stall_.stop();
        if (socket_) {
            socket_->disconnect(this);
            socket_->abort();
        }
        deleteLater();
    }

    QPointer<QLocalSocket> socket_;
    Deliver deliver_;
    QTimer stall_;
    MailFrameReader frame_;
    bool delivering_ = false;
    bool closed_ = false;
};

// One outgoing text: connects, writes the frame and waits for the answer in a local event
// loop, so this program's own mailbox is served meanwhile (a reply sent from inside the
// receiver's handler arrives while we wait).
class OutgoingText {
public:
    OutgoingText(QString socketPath, QByteArray frame)
        : socketPath_(std::move(socketPath))
        , frame_(std::move(frame)) {}

    bool deliver(std::chrono::milliseconds timeout) {
        QObject::connect(&socket_, &QLocalSocket::connected, &loop_,
                         [this] { socket_.write(frame_); });
        QObject::connect(&socket_, &QLocalSocket::readyRead, &loop_, [this] { takeAnswer(); });
        QObject::connect(&socket_, &QLocalSocket::disconnected, &loop_, [this] { giveUp(); });
        QObject::connect(&socket_, &QLocalSocket::errorOccurred, &loop_, [this] { giveUp(); });
        deadline_.setSingleShot(true);
        QObject::connect(&deadline_, &QTimer::timeout, &loop_, [this] { finish(); });
        deadline_.start(timeout);
        // A missing or refused socket fails inside this call.
        socket_.connectToServer(socketPath_);
        if (!finished_)
            loop_.exec();
        return handled_;
    }

private:
    void takeAnswer() {
        char answer = 0;
        if (finished_ || socket_.bytesAvailable() < 1 || !socket_.getChar(&answer))
            return;
        handled_ = answer != 0;
        finish();
    }

    // The answer may come together with the close.
    void giveUp() {
        takeAnswer();
        finish();
    }

    void finish() {
        if (finished_)
            return;
        finished_ = true;
        deadline_.stop();
        socket_.abort();
        loop_.quit();
    }

    QString socketPath_;
    QByteArray frame_;
    bool finished_ = false;
    bool handled_ = false;
    // Declared before the socket, so they outlive it while it closes.
    QEventLoop loop_;
    QTimer deadline_;
    QLocalSocket socket_;
};

} // namespace

LocalMailbox::LocalMailbox(QString folder)
    : folder_(std::move(folder)) {}

LocalMailbox::~LocalMailbox() {
    removeMarker();
    // Closing removes the socket file and ends the connections in progress, before the
    // handlers they would call are gone.
    delete server_;
}

QString LocalMailbox::defaultFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) +
           QStringLiteral("/lyravo");
}

qint64 LocalMailbox::handle() {
    if (!server_ && receiving_)
        openServer();
    return handle_;
}

bool LocalMailbox::send(qint64 handle, const QString& text) {
    if (!validHandle(handle))
        return false;
    std::optional<QByteArray> frame = frameMailText(text);
    if (!frame || !folderUsable())
        return false;
    return OutgoingText(socketPath(handle), std::move(*frame)).deliver(answerTimeout_);
}

QList<PartnerWindow> LocalMailbox::partnerWindows() {
    if (!folderUsable())
        return {};
    struct Found {
        QString fileName;
        Marker marker;
    };
    QList<Found> found;
    const QStringList names = QDir(folder_).entryList(
        {QString(u'*') + kMarkerSuffix}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& name : names) {
        const std::optional<Marker> marker =
            parseMarker(readFile(folder_ + u'/' + name).value_or(QByteArray()));
        // Unreadable or misnamed markers are not ours to judge; they are left alone.
        if (marker && name == QString(QString::number(marker->mailbox) + kMarkerSuffix))
            found.append({name, *marker});
    }
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        return std::pair(a.marker.createdAt, a.fileName) <
               std::pair(b.marker.createdAt, b.fileName);
    });

    QList<PartnerWindow> windows;
    for (const Found& entry : std::as_const(found)) {
        const Marker& marker = entry.marker;
        switch (probeMailbox(socketPath(marker.mailbox))) {
        case Presence::Listening:
            windows.append({marker.mailbox, marker.ready, marker.processId});
            break;
        case Presence::Gone:
            // Left behind by a program that ended without closing its mailbox.
            qCDebug(lcMailbox) << "removing the marker of a gone mailbox" << marker.mailbox;
            QFile::remove(markerPath(marker.mailbox));
            QFile::remove(socketPath(marker.mailbox));
            break;
        case Presence::Unknown:
            break;
        }
    }
    return windows;
}

void LocalMailbox::setPartnerProperty(qint64 mailbox) {
    if (mailbox == property_ && validHandle(mailbox)) {
        writeMarker();
        return;
    }
    const qint64 previous = property_;
    property_ = 0;
    if (validHandle(mailbox)) {
        property_ = mailbox;
        propertySetAt_ = nanosecondsSinceEpoch();
        propertyReady_ = false;
        if (!writeMarker())
            property_ = 0;
    }
    // The new marker is in place first, so a partner is never missing in between.
    if (previous != 0 && previous != property_)
        QFile::remove(markerPath(previous));
}

// Each page load marks it; the marker is written once.
void LocalMailbox::setPartnerReady() {
    if (property_ == 0 || propertyReady_)
        return;
    propertyReady_ = true;
    writeMarker();
}

// The listener closes (its socket file goes) and connections not yet accepted are dropped;
// those accepted stay, so a text handed over before is still answered.
void LocalMailbox::stopReceiving() {
    receiving_ = false;
    removeMarker();
    if (server_)
        server_->close();
}

bool LocalMailbox::folderUsable() const {
    return prepareFolder(folder_);
}

QString LocalMailbox::socketPath(qint64 handle) const {
    return folder_ + u'/' + QString::number(handle);
}

QString LocalMailbox::markerPath(qint64 handle) const {
    return socketPath(handle) + kMarkerSuffix;
}

bool LocalMailbox::openServer() {
    if (!folderUsable()) {
        qCWarning(lcMailbox) << "refusing the mailbox folder" << folder_
                             << "(missing and not made, or not the user's own)";
        return false;
    }
    auto* server = new QLocalServer(this);
    for (int attempt = 0; attempt < kListenAttempts; ++attempt) {
        const qint64 candidate =
            QRandomGenerator::global()->bounded(qint64(1), kLargestMailboxHandle + 1);
        // No socket options: Qt's access options bind a temporary name and rename it over
        // the final one, replacing a live mailbox of the same number. A plain bind fails
        // with AddressInUse instead; the folder (0700) keeps other users out.
        if (server->listen(socketPath(candidate))) {
            ::chmod(QFile::encodeName(socketPath(candidate)).constData(), S_IRWXU);
            connect(server, &QLocalServer::newConnection, this, &LocalMailbox::acceptConnections);
            server_ = server;
            handle_ = candidate;
            return true;
        }
        if (server->serverError() != QAbstractSocket::AddressInUseError)
            break;
    }
    qCWarning(lcMailbox) << "cannot open a mailbox in" << folder_ << server->errorString();
    delete server;
    return false;
}

void LocalMailbox::acceptConnections() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        if (!peerIsThisUser(socket->socketDescriptor())) {
            qCWarning(lcMailbox) << "refusing a connection from another user";
            socket->abort();
            socket->deleteLater();
            continue;
        }
        new IncomingText(
            socket,
            [this](const QString& text) {
                if (!receiving_)
                    return false;
                Q_EMIT textReceived(text);
                return true;
            },
            server_);
    }
}

bool LocalMailbox::writeMarker() {
    if (property_ == 0 || !folderUsable())
        return false;
    const Marker marker{property_, propertySetAt_, QCoreApplication::applicationPid(),
                        propertyReady_};
    return writeFileAtomically(markerPath(property_), markerText(marker));
}

void LocalMailbox::removeMarker() {
    if (property_ != 0)
        QFile::remove(markerPath(property_));
    property_ = 0;
}

} // namespace lyravo
