#pragma once

#include <QFont>
#include <QList>
#include <QString>

#include <utility>

// Each text drawn in its font where no one sees it, one text a turn of the event loop, starting
// now. A font's first use at a size loads its face and metrics, and each glyph's first drawing
// renders it (a colour emoji is a PNG to decode): both are kept per thread, so a screen's first
// frame on this thread finds them ready. For the GUI thread, once its first frame is out.
void primeGlyphs(QList<std::pair<QFont, QString>> texts);
