#pragma once

#include <QtGlobal>

// Turns horizontal scroll gestures over a paged view (a touchpad swipe, a tilted wheel) into page
// turns: one turn per gesture, once it has travelled `threshold` points; a gesture that starts
// within `edgeDeadZone` points of the view's leading edge turns nothing (that edge belongs to the
// window). A gesture is a run of events that its phases begin and end, or, from devices that send
// no phases, a run with no pause longer than `pauseMs`. Plain state, no widgets: the pager feeds it
// its wheel events.
class SwipeRule
{
public:
    enum class Phase { None, Begin, Update, End };
    struct Event
    {
        qint64 timeMs = 0;
        qreal x = 0;     // where the pointer is, from the view's leading edge
        qreal delta = 0; // horizontal travel; positive moves towards the previous page
        Phase phase = Phase::None;
    };

    // +1 for the next page, -1 for the previous one, 0 for none.
    int feed(const Event &event);

    static constexpr qreal threshold = 40;
    static constexpr qreal edgeDeadZone = 20;
    static constexpr qint64 pauseMs = 300;

private:
    void begin(const Event &event);

    bool m_inGesture = false;
    bool m_turned = false;
    bool m_fromEdge = false;
    qreal m_travel = 0;
    qint64 m_lastMs = 0;
};
