// The baseline of bench/startup: the least a Qt program does to show one web page, set up
// the way the player sets up its hosted browser (shared OpenGL contexts, a named profile
// on disk, a view of the player's default size), so that the difference is the player.

#include <QApplication>
#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <cstdio>
#include <cstdlib>
#include <string_view>

int main(int argc, char* argv[]) {
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    // --poll MS: read the page's two command fields every MS milliseconds the way the
    // player's command timer does (one script round trip), to weigh that read on its own.
    int pollMs = 0;
    if (argc == 4 && std::string_view(argv[1]) == "--poll") {
        pollMs = std::atoi(argv[2]);
        argv[1] = argv[3];
        argc = 2;
    }
    if (argc != 2 || pollMs < 0) {
        std::fputs("Usage: lyravo-bareview [--poll MS] URL\n", stderr);
        return 2;
    }

    // Declared before the view so that it outlives the page.
    QWebEngineProfile profile(QStringLiteral("bareview"));
    QWebEngineView view;
    view.setPage(new QWebEnginePage(&profile, &view));
    view.resize(798, 478);
    view.load(QUrl(QString::fromLocal8Bit(argv[1])));
    view.show();
    QTimer poll;
    if (pollMs > 0) {
        const QString read = QStringLiteral(
            "[(function(){var f=document.forms['form1'];var e=f&&f.elements?f.elements['tags']:"
            "null;return e&&e.value!==undefined&&e.value!==null?String(e.value):'';})(),"
            "(function(){var f=document.forms['player'];var e=f&&f.elements?f.elements['detect']:"
            "null;return e&&e.value!==undefined&&e.value!==null?String(e.value):'';})()]");
        QObject::connect(&poll, &QTimer::timeout, &view, [&view, read] {
            view.page()->runJavaScript(read, [](const QVariant&) {});
        });
        poll.start(pollMs);
    }
    return QApplication::exec();
}
