#pragma once

#include <QByteArrayView>

namespace lyravo {

// Whether an OpenGL renderer name is one that draws on the processor (Mesa's llvmpipe and
// softpipe, the classic software rasterizer, SwiftShader).
bool isSoftwareOpenGl(QByteArrayView renderer);

// How the hosted browsers' pictures reach the screen.
enum class RenderingBackend {
    Default, // the scene graph's own choice: OpenGL on a graphics processor
    Raster,  // the scene graph's raster backend
};

// The backend for an OpenGL renderer name (empty: no OpenGL context could be made). Where
// OpenGL is drawn by the processor anyway, the raster backend: the first showing of a browser
// then compiles no shaders, which on such machines holds the window thread for a third of a
// second, and an idle page costs less. Without OpenGL the raster backend is the only one that
// draws. A backend the user chose (QT_QUICK_BACKEND) is kept: Default.
RenderingBackend renderingBackendFor(QByteArrayView renderer, bool chosenByUser);

// Applies renderingBackendFor() to this machine's renderer; call after the application object
// is made and before the first browser.
void chooseRenderingBackend();

} // namespace lyravo
