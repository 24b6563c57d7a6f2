/*
 * Turns strip offsets into page positions and back, with the page pitch as the unit.
 */
#include "UIKit/PagerSnap.h"

#include <algorithm>
#include <cmath>

qreal PagerSnap::clampedOffset(qreal offset, int count) const
{
    if (count <= 0)
        return 0;
    return std::clamp<qreal>(offset, 0, restingOffset(count - 1));
}

qreal PagerSnap::pageCentre(int index, qreal offset, qreal extent) const
{
    return extent / 2 + index * pitch() - offset;
}

// Inverts pageCentre(). With the default sizes, point 195 at offset 0 in a strip 300 long gives
// index 0, but lies 45 from that centre, beyond the half page of 40: -1.
int PagerSnap::pageAt(qreal position, qreal offset, qreal extent, int count) const
{
    if (count <= 0 || pitch() <= 0)
        return -1;
    const int index = int(std::lround((position - extent / 2 + offset) / pitch()));
    if (index < 0 || index >= count)
        return -1;
    return std::abs(position - pageCentre(index, offset, extent)) <= pageLength / 2 ? index : -1;
}

// With the default sizes, offset 130 at velocity 1500 coasts to 310, page 3; the release was
// nearest page 1, so the result is 2.
int PagerSnap::snapTarget(qreal offset, qreal velocity, int count) const
{
    if (count <= 0 || pitch() <= 0)
        return 0;
    const int released = int(std::lround(offset / pitch()));
    const int coasted = int(std::lround((offset + velocity * coastSeconds) / pitch()));
    return std::clamp(std::clamp(coasted, released - 1, released + 1), 0, count - 1);
}
