// The baseline of bench/handoff: a Qt program that only connects to a local socket and exits.

#include <QCoreApplication>
#include <QLocalSocket>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    QLocalSocket socket;
    socket.connectToServer(QString::fromLocal8Bit(argv[1]));
    return socket.waitForConnected(5000) ? 0 : 1;
}
