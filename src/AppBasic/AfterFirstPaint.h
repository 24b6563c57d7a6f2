#pragma once

#include <QEvent>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <utility>

// Where a job goes among those waiting: `first` only for what must follow the frame at once.
enum class FirstPaintPlace { last, first };

// Runs `then` once, on the GUI thread, as soon as the window's first frame is out; a window that
// paints nothing within `fallbackMs` (started minimised, say) runs it then instead; a negative
// `fallbackMs` waits for the frame however long it takes. For start-up work the first frame does
// not show. `window` is the top-level widget, or its native QWindow (any object that receives the
// paint events): a window its children cover whole gets none of its own, so watch its QWindow.
//
// Every window's jobs wait in one queue that runs one job per turn of the event loop, so the
// frames and input that come between them are not held up by all of them at once: each job must
// itself take less than a frame.
inline void afterFirstPaint(QObject *window, std::function<void()> then, int fallbackMs = 1000,
                            FirstPaintPlace place = FirstPaintPlace::last);

// Runs `then` once, in a later turn of the event loop, as a job of the same queue: behind the jobs
// waiting there and in a turn that runs none of them, frame or no frame. For work too long to share
// its turn (a web page's engine side) that should not fall in with the jobs of a first frame.
// Nothing runs once `context` is gone.
inline void inTurnOfItsOwn(QObject *context, std::function<void()> then);

// In the header, so that a program linking nothing of ours (the bare window that start-up is
// measured against) waits for its frame the same way.
namespace firstpaint {

class Waiter;

// The jobs whose frame is out, in order. A zero timer runs one of them each time it fires, and the
// event loop fires each timer at most once per turn, so every job has a turn of its own.
class JobQueue : public QObject
{
public:
    static JobQueue &shared()
    {
        static auto *queue = new JobQueue; // lives until the process ends
        return *queue;
    }

    // In the order the jobs were asked for, whichever window's frame came first; `first` ones ahead.
    void push(Waiter *waiter);

private:
    JobQueue()
    {
        m_turn.setInterval(0);
        connect(&m_turn, &QTimer::timeout, this, [this] { runOne(); });
    }

    void runOne();

    QList<QPointer<Waiter>> m_waiting;
    QTimer m_turn;
};

class Waiter : public QObject
{
public:
    Waiter(QObject *window, std::function<void()> then, FirstPaintPlace place)
        : QObject(window), m_then(std::move(then)), m_rank{place == FirstPaintPlace::first ? 0 : 1, nextNumber()}
    {
    }

    // Where it stands in the queue: place, then the order it was asked for in.
    std::pair<int, quint64> rank() const { return m_rank; }

    // Into the queue once, whichever comes first: the frame or the fallback.
    void enqueue()
    {
        if (m_queued)
            return;
        m_queued = true;
        parent()->removeEventFilter(this);
        JobQueue::shared().push(this);
    }

    void run()
    {
        const std::function<void()> then = std::exchange(m_then, nullptr);
        deleteLater();
        if (then)
            then();
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // The frame is flushed after this paint pass: the job runs in a later turn.
        if (event->type() == QEvent::Paint)
            enqueue();
        return false;
    }

private:
    static quint64 nextNumber()
    {
        static quint64 asked = 0;
        return asked++;
    }

    std::function<void()> m_then;
    std::pair<int, quint64> m_rank;
    bool m_queued = false;
};

inline void JobQueue::push(Waiter *waiter)
{
    auto at = m_waiting.begin();
    while (at != m_waiting.end() && (!*at || (*at)->rank() < waiter->rank()))
        ++at;
    m_waiting.insert(at, waiter);
    if (!m_turn.isActive())
        m_turn.start();
}

inline void JobQueue::runOne()
{
    // Jobs of a window that has gone went with it; they take no turn.
    while (!m_waiting.isEmpty()) {
        const QPointer<Waiter> waiter = m_waiting.takeFirst();
        if (waiter) {
            waiter->run();
            break;
        }
    }
    if (m_waiting.isEmpty())
        m_turn.stop();
}

} // namespace firstpaint

inline void afterFirstPaint(QObject *window, std::function<void()> then, int fallbackMs, FirstPaintPlace place)
{
    auto *waiter = new firstpaint::Waiter(window, std::move(then), place);
    window->installEventFilter(waiter);
    if (fallbackMs >= 0)
        QTimer::singleShot(fallbackMs, waiter, [waiter] { waiter->enqueue(); });
}

inline void inTurnOfItsOwn(QObject *context, std::function<void()> then)
{
    (new firstpaint::Waiter(context, std::move(then), FirstPaintPlace::last))->enqueue();
}
