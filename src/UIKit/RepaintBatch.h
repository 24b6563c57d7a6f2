#pragma once

#include <QList>
#include <QRect>
#include <QSet>

class QWidget;

// Repaints that many sibling widgets ask for within one turn of the event loop, handed to their
// parent as a few merged rectangles on the next turn. A grid of hundreds of cells changing together
// (pictures arriving, fading in) would otherwise give its window a dirty region of hundreds of
// rectangles, and the region arithmetic, the paint and the upload to the display server all cost
// per rectangle. GUI thread only.
class RepaintBatch
{
public:
    static RepaintBatch &shared();

    void add(QWidget *widget);
    void remove(QWidget *widget); // from a widget's destructor

    // Rectangles of one row (same top and height) or one column (same left and width) joined where
    // at most `gap` pixels lie between them: a band of grid cells becomes one rectangle per run.
    static QList<QRect> merged(QList<QRect> rects, int gap);

private:
    RepaintBatch() = default;
    void flush();

    QSet<QWidget *> m_widgets;
    bool m_posted = false;
};
