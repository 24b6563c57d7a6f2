#pragma once

#include <QFont>
#include <QList>
#include <QString>

#include <utility>

// A text to draw ahead, and whether it is drawn onto a window (opaque: glyphs may be rendered
// for subpixel colours) or into a transparent picture (grey glyphs only): each has its glyphs.
struct PrimedText
{
    PrimedText(QFont f, QString t, bool picture = false) : font(std::move(f)), text(std::move(t)), intoPicture(picture) {}

    QFont font;
    QString text;
    bool intoPicture;
};

// Each text drawn in its font where no one sees it, one text a turn of the event loop, from the
// next turn on, so the caller's own turn stays short. A font's first use at a size loads its face
// and metrics, and each glyph's first drawing renders it: both are kept per thread, so a screen's
// first frame on this thread finds them ready. For the GUI thread, once its first frame is out.
void primeGlyphs(QList<PrimedText> texts);
