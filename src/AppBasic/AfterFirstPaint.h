#pragma once

#include <QEvent>
#include <QObject>
#include <QTimer>

#include <functional>
#include <utility>

// Runs `then` once, on the GUI thread, as soon as the window's first frame is out; a window that
// paints nothing within `fallbackMs` (started minimised, say) runs it then instead; a negative
// `fallbackMs` waits for the frame however long it takes. For start-up work the first frame does
// not show. `window` is the top-level widget (any object that receives the paint events).
inline void afterFirstPaint(QObject *window, std::function<void()> then, int fallbackMs = 1000)
{
    class Waiter : public QObject
    {
    public:
        Waiter(QObject *window, std::function<void()> then) : QObject(window), m_then(std::move(then)) {}

        void run()
        {
            if (!m_then)
                return;
            const std::function<void()> then = std::exchange(m_then, nullptr);
            deleteLater();
            then();
        }

    protected:
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::Paint) {
                watched->removeEventFilter(this);
                // The frame is flushed after this paint pass: run then.
                QTimer::singleShot(0, this, [this] { run(); });
            }
            return false;
        }

    private:
        std::function<void()> m_then;
    };
    auto *waiter = new Waiter(window, std::move(then));
    window->installEventFilter(waiter);
    if (fallbackMs >= 0)
        QTimer::singleShot(fallbackMs, waiter, [waiter] { waiter->run(); });
}
