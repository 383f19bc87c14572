#pragma once

#include <QByteArrayView>

namespace lyravo {

// Whether an OpenGL renderer name is one that draws on the processor (Mesa's llvmpipe and
// softpipe, the classic software rasterizer, SwiftShader).
bool isSoftwareOpenGl(QByteArrayView renderer);

// Picks how the hosted browsers' pictures reach the screen; call after the application
// object is made and before the first browser. Where OpenGL is drawn by the processor
// anyway, the scene graph's own raster backend is used: the first showing of a browser then
// compiles no shaders, which on such machines holds the window thread for a third of a
// second, and an idle page costs less. A QT_QUICK_BACKEND set by the user is kept.
void chooseRenderingBackend();

} // namespace lyravo
