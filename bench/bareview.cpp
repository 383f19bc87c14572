// The baseline of bench/startup: the least a Qt program does to show one web page, set up
// the way the player sets up its hosted browser (shared OpenGL contexts, a named profile
// on disk, a view of the player's default size), so that the difference is the player.

#include <QApplication>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <cstdio>

int main(int argc, char* argv[]) {
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fputs("Usage: lyravo-bareview URL\n", stderr);
        return 2;
    }

    // Declared before the view so that it outlives the page.
    QWebEngineProfile profile(QStringLiteral("bareview"));
    QWebEngineView view;
    view.setPage(new QWebEnginePage(&profile, &view));
    view.resize(798, 478);
    view.load(QUrl(QString::fromLocal8Bit(argv[1])));
    view.show();
    return QApplication::exec();
}
