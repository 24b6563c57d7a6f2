#pragma once

// What the GUI thread delivered in its long gaps: with TOVIX_EVENT_PROFILE=<file> set, every event
// of the GUI thread is timed from its delivery to the next delivery (so a paint event's time is the
// widget's own painting, its children's coming as events of their own), and each gap of 16 ms or
// more (TOVIX_EVENT_PROFILE_MS milliseconds, when set) is written to <file> with the events that
// took most of it, longest gaps first. A tool for finding a stall's cause, not a test: without the
// variable it does nothing.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QHash>
#include <QMetaEnum>
#include <QPaintEvent>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <ctime>
#include <functional>
#include <vector>

class EventProfiler : public QObject
{
public:
    // `label` names what the test does at a moment.
    explicit EventProfiler(std::function<QString()> label = {}) : m_label(std::move(label))
    {
        m_path = qEnvironmentVariable("TOVIX_EVENT_PROFILE");
        if (m_path.isEmpty())
            return;
        m_clock.start();
        qApp->installEventFilter(this);
        m_beat.setTimerType(Qt::PreciseTimer);
        m_beat.setInterval(1);
        QObject::connect(&m_beat, &QTimer::timeout, this, [this] { beat(); });
        m_lastBeat = m_clock.nsecsElapsed();
        m_lastRan = threadNanoseconds();
        m_beat.start();
    }

    ~EventProfiler() override
    {
        if (m_path.isEmpty())
            return;
        qApp->removeEventFilter(this);
        std::sort(m_gaps.begin(), m_gaps.end(), [](const Gap &a, const Gap &b) { return a.ms > b.ms; });
        QByteArray out;
        for (const Gap &gap : m_gaps)
            out += gap.text;
        QFile file(m_path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(out);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const qint64 now = m_clock.nsecsElapsed();
        close(now);
        if (watched == &m_beat && event->type() == QEvent::Timer)
            return false;
        m_open = describe(watched, event);
        m_openAt = now;
        ++m_events;
        return false;
    }

private:
    struct Gap
    {
        double ms;
        QByteArray text;
    };

    static QString describe(QObject *watched, QEvent *event)
    {
        QString name = QString::fromLatin1(watched->metaObject()->className());
        if (!watched->objectName().isEmpty())
            name += u'[' + watched->objectName() + u']';
        const char *type = QMetaEnum::fromType<QEvent::Type>().valueToKey(event->type());
        QString text = QString::fromLatin1(type ? type : "?") + u' ' + name;
        if (event->type() == QEvent::Paint) {
            const QRect r = static_cast<QPaintEvent *>(event)->rect();
            text += QStringLiteral(" %1x%2").arg(r.width()).arg(r.height());
            // Widgets of Qt's own are told apart by where they are.
            if (QString::fromLatin1(watched->metaObject()->className()).startsWith(u'Q')) {
                QObject *up = watched->parent();
                for (int i = 0; i < 3 && up; ++i, up = up->parent())
                    text += u'<' + QString::fromLatin1(up->metaObject()->className());
            }
        }
        return text;
    }

    void close(qint64 now)
    {
        if (m_open.isEmpty())
            return;
        auto &spent = m_spent[m_open];
        spent.first += double(now - m_openAt) / 1e6;
        ++spent.second;
        m_open.clear();
    }

    void beat()
    {
        const qint64 now = m_clock.nsecsElapsed();
        close(now);
        const double ms = double(now - m_lastBeat) / 1e6;
        const qint64 ran = threadNanoseconds();
        const double ranMs = double(ran - m_lastRan) / 1e6;
        m_lastBeat = now;
        m_lastRan = ran;
        if (ms >= m_reportedGapMs) {
            QList<std::pair<double, QString>> ranked;
            double paints = 0;
            for (auto it = m_spent.begin(); it != m_spent.end(); ++it) {
                ranked.append({it.value().first, QStringLiteral("%1x %2").arg(it.value().second).arg(it.key())});
                if (it.key().startsWith(QLatin1String("Paint ")))
                    paints += it.value().first;
            }
            std::sort(ranked.begin(), ranked.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
            QString text = QStringLiteral("=== gap %1 ms (ran %6 ms) at %2 s in %3: %4 events, paint events %5 ms\n")
                               .arg(ms, 0, 'f', 1)
                               .arg(double(now) / 1e9, 0, 'f', 2)
                               .arg(m_label ? m_label() : QString())
                               .arg(m_events)
                               .arg(paints, 0, 'f', 1)
                               .arg(ranMs, 0, 'f', 1);
            for (qsizetype i = 0; i < std::min<qsizetype>(ranked.size(), 25); ++i)
                text += QStringLiteral("  %1 ms  %2\n").arg(ranked[i].first, 5, 'f', 2).arg(ranked[i].second);
            m_gaps.push_back({ms, text.toUtf8()});
        }
        m_spent.clear();
        m_events = 0;
    }

    // TOVIX_EVENT_PROFILE_MS lowers it, to look into the gaps just under a frame.
    const double m_reportedGapMs = qEnvironmentVariableIntValue("TOVIX_EVENT_PROFILE_MS") > 0
        ? qEnvironmentVariableIntValue("TOVIX_EVENT_PROFILE_MS")
        : 16;

    static qint64 threadNanoseconds()
    {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
    }

    std::function<QString()> m_label;
    QString m_path;
    QElapsedTimer m_clock;
    QTimer m_beat;
    qint64 m_lastBeat = 0;
    qint64 m_lastRan = 0;
    QString m_open;
    qint64 m_openAt = 0;
    int m_events = 0;
    QHash<QString, std::pair<double, int>> m_spent;
    std::vector<Gap> m_gaps;
};
