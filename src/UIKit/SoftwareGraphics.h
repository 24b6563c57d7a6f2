#pragma once

// Call in main() before the QApplication exists (and in every web test's main). The widgets paint
// with the raster engine and web pages are composited by Qt Quick's software renderer (chosen when
// the web engine is loaded, see webEngine()), so the process loads no OpenGL driver: a shared GL
// context, on a machine without a GPU, loads a software driver (tens of megabytes and some thirty
// threads).
//
// A user who chose a graphics set-up in the environment (QT_XCB_GL_INTEGRATION,
// QT_WAYLAND_CLIENT_BUFFER_INTEGRATION, QT_QUICK_BACKEND or QSG_RHI_BACKEND) keeps it, and then
// nothing is changed. Returns whether the software set-up was taken.
bool useSoftwareGraphics();

// Whether useSoftwareGraphics() took the software set-up.
bool softwareGraphicsInUse();

// Call in main() (and in every web test's main). The raster engine hands each fill or picture taller
// than about a hundred rows to Qt's global thread pool in pieces and waits for them all; on a busy
// machine, waiting for many threads to be scheduled costs more than the fill itself. Two helpers
// keep most of the gain on large fills without that wait.
void limitRasterFillThreads();

// Ends the start-up part of the set-up now rather than when the event loop first turns: called
// before the web engine is loaded. Does nothing when the set-up was not taken or has ended.
void settleSoftwareGraphics();
