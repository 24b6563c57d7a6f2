#pragma once

#include <QtGlobal>

// The arithmetic of a strip of equal pages that rest centred: page i rests in the middle when the
// strip's offset is i × (pageLength + spacing). Strict alignment: the first and the last page can
// rest in the middle too. Pure functions; the strip widget only applies them.
struct PagerSnap
{
    qreal pageLength = 80;
    qreal spacing = 20;

    qreal pitch() const { return pageLength + spacing; }
    qreal restingOffset(int index) const { return index * pitch(); }
    // Offsets beyond the first and last resting place are held at them.
    qreal clampedOffset(qreal offset, int count) const;
    // The centre of page `index`, along a strip `extent` long scrolled to `offset`.
    qreal pageCentre(int index, qreal offset, qreal extent) const;
    // The page under a point along the strip, or -1 between pages and past the ends.
    int pageAt(qreal position, qreal offset, qreal extent, int count) const;
    // Where a drag let go at `offset`, moving at `velocity` points per second, comes to rest:
    // the page nearest to where a short coast would carry it, at most one page past the page
    // nearest the point of release, within the list.
    int snapTarget(qreal offset, qreal velocity, int count) const;

    // How far a let-go drag coasts on, in seconds of its velocity.
    static constexpr qreal coastSeconds = 0.12;
};
