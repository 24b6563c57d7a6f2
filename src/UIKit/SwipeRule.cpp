/*
 * Adds up the horizontal travel of a run of scroll events and answers with a single page turn,
 * keeping the run's state between calls to feed.
 */
#include "UIKit/SwipeRule.h"

#include <cmath>

void SwipeRule::begin(const Event &event)
{
    m_inGesture = true;
    m_turned = false;
    m_travel = 0;
    m_fromEdge = event.x < edgeDeadZone;
}

int SwipeRule::feed(const Event &event)
{
    switch (event.phase) {
    case Phase::Begin:
        begin(event);
        break;
    case Phase::End:
        m_inGesture = false;
        m_lastMs = event.timeMs;
        return 0;
    case Phase::Update:
        if (!m_inGesture)
            begin(event); // the beginning went elsewhere
        break;
    case Phase::None:
        if (!m_inGesture || event.timeMs - m_lastMs > pauseMs)
            begin(event);
        break;
    }
    m_lastMs = event.timeMs;
    if (m_turned || m_fromEdge)
        return 0;
    m_travel += event.delta;
    if (std::abs(m_travel) < threshold)
        return 0;
    // Deltas of -25 and -20 add up to -45, so the second event returns 1; the rest of the gesture
    // returns 0.
    m_turned = true;
    return m_travel > 0 ? -1 : 1;
}
