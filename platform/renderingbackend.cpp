#include "platform/renderingbackend.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>

#include <array>

namespace lyravo {
namespace {

// The renderer's name, asked of a context that shares with the one the web engine uses;
// empty when no OpenGL context can be made at all.
QByteArray openGlRenderer() {
    QOffscreenSurface surface;
    surface.create();
    QOpenGLContext context;
    context.setShareContext(QOpenGLContext::globalShareContext());
    if (!context.create() || !context.makeCurrent(&surface))
        return {};
    const auto* name = reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER));
    QByteArray renderer(name ? name : "");
    context.doneCurrent();
    return renderer;
}

} // namespace

bool isSoftwareOpenGl(QByteArrayView renderer) {
    static constexpr std::array<QByteArrayView, 4> kSoftware{"llvmpipe", "softpipe",
                                                             "software rasterizer", "swiftshader"};
    const QByteArray lower = renderer.toByteArray().toLower();
    for (const QByteArrayView name : kSoftware) {
        if (lower.contains(name))
            return true;
    }
    return false;
}

RenderingBackend renderingBackendFor(QByteArrayView renderer, bool chosenByUser) {
    if (chosenByUser)
        return RenderingBackend::Default;
    if (renderer.isEmpty() || isSoftwareOpenGl(renderer))
        return RenderingBackend::Raster;
    return RenderingBackend::Default;
}

void chooseRenderingBackend() {
    const bool chosenByUser = qEnvironmentVariableIsSet("QT_QUICK_BACKEND");
    // The renderer is not asked for when the user's choice stands anyway.
    const QByteArray renderer = chosenByUser ? QByteArray() : openGlRenderer();
    if (renderingBackendFor(renderer, chosenByUser) == RenderingBackend::Raster)
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}

} // namespace lyravo
