/*
 * Checks the choice of Qt Quick's drawing backend in three steps: whether an OpenGL renderer's
 * name means software drawing, which backend follows from that name and the user's own choice, and
 * what the whole choice sets on the running display. The first two are pure table tests on
 * strings. The last changes a setting of the whole process, so it stands after them, and main
 * prepares the environment before any of them run.
 */
#include "platform/renderingbackend.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QTest>

using namespace lyravo;

class TestRenderingBackend : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void softwareRenderers_data() {
        QTest::addColumn<QByteArray>("renderer");
        QTest::addColumn<bool>("software");
        // Version and vector width follow the name here, so comparing the whole string with
        // "llvmpipe" would miss it.
        QTest::newRow("llvmpipe") << QByteArray("llvmpipe (LLVM 15.0.6, 256 bits)") << true;
        QTest::newRow("softpipe") << QByteArray("softpipe") << true;
        QTest::newRow("classic rasterizer") << QByteArray("Software Rasterizer") << true;
        QTest::newRow("SwiftShader") << QByteArray("Google SwiftShader") << true;
        // A GPU driver built with LLVM is still a GPU.
        QTest::newRow("radeon with LLVM")
            << QByteArray("AMD Radeon RX 580 Series (polaris10, LLVM 15.0.6, DRM 3.49)") << false;
        QTest::newRow("intel") << QByteArray("Mesa Intel(R) UHD Graphics 620 (KBL GT2)") << false;
        QTest::newRow("nvidia") << QByteArray("NVIDIA GeForce GTX 1060/PCIe/SSE2") << false;
        QTest::newRow("virtual machine GPU") << QByteArray("virgl (Mesa 22.3.6)") << false;
    }
    void softwareRenderers() {
        QFETCH(QByteArray, renderer);
        QFETCH(bool, software);
        QCOMPARE(isSoftwareOpenGl(renderer), software);
    }

    void backendChoice_data() {
        QTest::addColumn<QByteArray>("renderer");
        QTest::addColumn<bool>("chosenByUser");
        QTest::addColumn<RenderingBackend>("backend");
        QTest::newRow("GPU keeps OpenGL") << QByteArray("Mesa Intel(R) UHD Graphics 620 (KBL GT2)")
                                          << false << RenderingBackend::Default;
        // The name contains "LLVM" but not "llvmpipe"; a search for the shorter word would take
        // this GPU off OpenGL.
        QTest::newRow("GPU driver built with LLVM keeps OpenGL")
            << QByteArray("AMD Radeon RX 580 Series (polaris10, LLVM 15.0.6, DRM 3.49)") << false
            << RenderingBackend::Default;
        QTest::newRow("llvmpipe draws raster")
            << QByteArray("llvmpipe (LLVM 15.0.6, 256 bits)") << false << RenderingBackend::Raster;
        // An empty renderer name stands for a machine where no OpenGL could be had.
        QTest::newRow("no OpenGL draws raster")
            << QByteArray() << false << RenderingBackend::Raster;
        // The user's choice outranks the renderer: the same name gives Raster with false and
        // Default with true.
        QTest::newRow("user's choice kept on llvmpipe")
            << QByteArray("llvmpipe (LLVM 15.0.6, 256 bits)") << true << RenderingBackend::Default;
        QTest::newRow("user's choice kept without OpenGL")
            << QByteArray() << true << RenderingBackend::Default;
    }
    void backendChoice() {
        QFETCH(QByteArray, renderer);
        QFETCH(bool, chosenByUser);
        QFETCH(RenderingBackend, backend);
        QCOMPARE(renderingBackendFor(renderer, chosenByUser), backend);
    }

    // The virtual display's OpenGL, where there is any, is Mesa's llvmpipe.
    void virtualDisplayGetsTheRasterBackend() {
        chooseRenderingBackend();
        // "software" is Qt Quick's own name for its raster backend.
        QCOMPARE(QQuickWindow::sceneGraphBackend(), QStringLiteral("software"));
    }
};

int main(int argc, char* argv[]) {
    // Qt Quick takes a backend from this variable, so a value inherited from the shell must be
    // gone before the application starts.
    qunsetenv("QT_QUICK_BACKEND");
    // Qt heeds this attribute only when it is set before the application object exists, which is
    // why main is written out here.
    QGuiApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QGuiApplication app(argc, argv);
    TestRenderingBackend test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_renderingbackend.moc"
