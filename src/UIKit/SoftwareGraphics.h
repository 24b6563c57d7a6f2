#pragma once

// Call in main() before the QApplication exists (and in every web test's main). The widgets paint
// with the raster engine and web pages are composited by Qt Quick's software renderer, so the
// process loads no OpenGL driver: the web engine would otherwise make a shared GL context while
// the application object is built, which on a machine without a GPU loads a software driver
// (tens of megabytes and some thirty threads) at every start, web page or not.
//
// A user who chose a graphics set-up in the environment (QT_XCB_GL_INTEGRATION,
// QT_WAYLAND_CLIENT_BUFFER_INTEGRATION, QT_QUICK_BACKEND or QSG_RHI_BACKEND) keeps it, and then
// nothing is changed. Returns whether the software set-up was taken.
bool useSoftwareGraphics();
