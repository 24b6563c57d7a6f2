/*
 * Shared helpers for the overlay tests: they capture log output, build small labelled views with
 * predictable ids, and turn containers or view lists into strings that are easy to compare. A name
 * passed to namedView becomes the id, the label text and the type name, so the same name can be
 * used to find a view and to read a queue back. The main macro creates the application and sets
 * the fonts before a test object exists.
 */
#pragma once

#include "overlay/ContainerConfiguration.h"
#include "overlay/HUDView.h"
#include "overlay/OverlayContainer.h"
#include "overlay/IdentifiableContainerView.h"
#include "overlay/OverlayContainerLogger.h"

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QLabel>
#include <QMutex>
#include <QStandardPaths>
#include <QStringList>
#include <QTest>
#include <QThread>

#include <memory>

// Every log line of the process, for tests that check what is printed.
class LogCapture
{
public:
    // The pointer is set before the handler is installed, so the first message already finds its
    // capture; the destructor undoes this in reverse. Keep one capture alive at a time, as all
    // share that single pointer.
    LogCapture() { instance() = this; m_previous = qInstallMessageHandler(&LogCapture::handler); }
    ~LogCapture() { qInstallMessageHandler(m_previous); instance() = nullptr; }
    QStringList lines() const { QMutexLocker l(&m_mutex); return m_lines; }
    QStringList linesStartingWith(const QString &prefix) const
    {
        // lines() hands back a copy, so the filtering runs without holding the lock.
        QStringList out;
        for (const auto &line : lines())
            if (line.startsWith(prefix))
                out << line;
        return out;
    }
    // The thread each line was written on.
    QList<QThread *> threads() const { QMutexLocker l(&m_mutex); return m_threads; }
    // Both lists are emptied under one lock, because entry i of one belongs to entry i of the
    // other.
    void clear() { QMutexLocker l(&m_mutex); m_lines.clear(); m_threads.clear(); }

private:
    static LogCapture *&instance() { static LogCapture *p = nullptr; return p; }
    // May be called on whichever thread logs, hence the lock. Messages are not passed on to the
    // previous handler, so they are not printed while a capture is alive.
    static void handler(QtMsgType, const QMessageLogContext &, const QString &message)
    {
        if (auto *self = instance()) {
            QMutexLocker l(&self->m_mutex);
            self->m_lines << message;
            self->m_threads << QThread::currentThread();
        }
    }
    mutable QMutex m_mutex;
    QStringList m_lines;
    QList<QThread *> m_threads;
    QtMessageHandler m_previous = nullptr;
};

// A logger that keeps what it is given.
class RecordingLogger : public OverlayContainerLoggerProtocol
{
public:
    void log(OverlayContainerLogType type, const QString &message) override
    {
        QMutexLocker l(&mutex);
        // The two-argument arg() substitutes in one pass, so a message that itself contains %1 is
        // kept as it is.
        lines << QStringLiteral("[%1] : %2").arg(rawValue(type).toUpper(), message);
    }
    QMutex mutex;
    QStringList lines;
};

// A plain labelled view, named after its label so queues read as "A,B,C".
inline AnyContainerView labelView(const QString &name, QSize size = QSize(80, 30))
{
    // The label is created when the factory is called, with the caller's parent as its owner. Name
    // and size are captured by value because the factory outlives this call.
    return {name, [name, size](QWidget *parent) -> QWidget * {
                auto *label = new QLabel(name, parent);
                label->setFixedSize(size);
                return label;
            }};
}

inline QUuid idFor(const QString &name)
{
    // A version 5 UUID is computed from the name: equal names give equal ids in every run, so
    // views that must differ need different names.
    return QUuid::createUuidV5(QUuid(), name);
}

inline IdentifiableContainerView namedView(const QString &name, ContainerViewConfiguration c = {})
{
    return IdentifiableContainerView(idFor(name), labelView(name), std::move(c));
}

inline QString names(const QList<IdentifiableContainerView> &views)
{
    QStringList out;
    for (const auto &v : views)
        out << v.view.typeName;
    return out.join(QLatin1Char(','));
}

// The titles of the toasts a container shows, in its order.
inline QStringList titles(const OverlayContainer *c)
{
    QStringList out;
    if (c)
        for (auto *w : c->shownViews())
            if (auto *hud = qobject_cast<HUDView *>(w))
                out << hud->title();
    return out;
}

// Where a test leaves pictures to look at.
inline QString testOutputDir()
{
    QDir dir(QDir::currentPath());
    dir.mkpath(QStringLiteral("overlay-screenshots"));
    return dir.filePath(QStringLiteral("overlay-screenshots"));
}

// Chinese text and colour emoji need these families, as the app's main() sets them.
inline void useAppFonts()
{
    QFont font = QApplication::font();
    // Changing a copy of the current font keeps its size and weight.
    font.setFamilies({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Color Emoji")});
    QApplication::setFont(font);
}

#define TOVIX_OVERLAY_TEST_MAIN(TestClass)                                                                         \
    int main(int argc, char **argv)                                                                                \
    {                                                                                                              \
        QApplication app(argc, argv);                                                                              \
        useAppFonts();                                                                                             \
        TestClass test;                                                                                            \
        return QTest::qExec(&test, argc, argv);                                                                    \
    }
