#pragma once

#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <cstdio>

// With TOVIX_REPORT_FIRST_PAINT=1, prints "first frame painted" once the window's first frame is
// out, for the start-up probe in bench/startup. Does nothing otherwise.
inline void reportFirstPaint(QWidget *window)
{
    class Reporter : public QObject
    {
    public:
        using QObject::QObject;

    protected:
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::Paint) {
                watched->removeEventFilter(this);
                // The frame is flushed after this paint pass: report then.
                QTimer::singleShot(0, this, [this] {
                    std::fputs("first frame painted\n", stdout);
                    std::fflush(stdout);
                    deleteLater();
                });
            }
            return false;
        }
    };
    if (window && qEnvironmentVariableIntValue("TOVIX_REPORT_FIRST_PAINT") == 1)
        window->installEventFilter(new Reporter(window));
}
