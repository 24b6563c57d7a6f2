#pragma once

#include "AppBasic/KitToast.h"
#include "signin/MainUser.h"
#include "signin/TokenStore.h"

#include <QCoroTask>
#include <QDeadlineTimer>
#include <QList>
#include <QMutex>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStringList>
#include <QTest>

#include <memory>
#include <optional>

// Every log line of the process and every toast the service core hands to the toast hook, kept
// for the test to look at.
class LogCapture
{
public:
    static void install()
    {
        previous() = qInstallMessageHandler(&LogCapture::handler);
        setKitToastPresenter([](const QString &title, const QString &subtitle) {
            {
                QMutexLocker lock(&mutex());
                toastStore().append(title);
            }
            qInfo().noquote() << "HUD:" << title << subtitle; // the log sees what a toast shows
        });
    }
    static void clear()
    {
        QMutexLocker lock(&mutex());
        store().clear();
        categories().clear();
        toastStore().clear();
    }
    static QStringList lines()
    {
        QMutexLocker lock(&mutex());
        return store();
    }
    static QStringList linesStartingWith(const QString &prefix)
    {
        QStringList out;
        for (const QString &line : lines()) {
            if (line.startsWith(prefix))
                out << line;
        }
        return out;
    }
    // The lines of the logging categories whose names begin with `prefix`.
    static QStringList linesOfCategory(QStringView prefix)
    {
        QMutexLocker lock(&mutex());
        QStringList out;
        for (qsizetype i = 0; i < store().size(); ++i) {
            if (categories().at(i).startsWith(prefix))
                out << store().at(i);
        }
        return out;
    }
    // The titles of the toasts shown so far, in order.
    static QStringList toasts()
    {
        QMutexLocker lock(&mutex());
        return toastStore();
    }

private:
    static void handler(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        {
            QMutexLocker lock(&mutex());
            store().append(message);
            categories().append(QString::fromLatin1(context.category ? context.category : ""));
        }
        if (type != QtDebugMsg && type != QtInfoMsg && previous())
            previous()(type, context, message);
    }
    static QMutex &mutex()
    {
        static QMutex m;
        return m;
    }
    static QStringList &store()
    {
        static QStringList s;
        return s;
    }
    static QStringList &categories()
    {
        static QStringList s;
        return s;
    }
    static QStringList &toastStore()
    {
        static QStringList s;
        return s;
    }
    static QtMessageHandler &previous()
    {
        static QtMessageHandler h = nullptr;
        return h;
    }
};

// Runs the event loop until the task is done (or the time is up: nothing).
// The state lives on the heap, so a task that outlives a failed wait writes nowhere it should not.
template<class T>
std::optional<T> awaitTask(QCoro::Task<T> &&task, int timeoutMs = 30000)
{
    auto out = std::make_shared<std::optional<T>>();
    auto continuation = task.then([out](T value) { *out = std::move(value); });
    QDeadlineTimer deadline(timeoutMs);
    while (!out->has_value() && !deadline.hasExpired())
        QTest::qWait(5);
    return *out;
}

inline bool awaitVoid(QCoro::Task<> &&task, int timeoutMs = 30000)
{
    auto done = std::make_shared<bool>(false);
    auto continuation = task.then([done] { *done = true; });
    QDeadlineTimer deadline(timeoutMs);
    while (!*done && !deadline.hasExpired())
        QTest::qWait(5);
    return *done;
}

// Stores the token and lets the token store settle: without a keychain it says so once, in a
// toast of its own, which must not land in the middle of a test.
inline void setTokenAndSettle(const QString &token)
{
    QSignalSpy idle(&TokenStore::shared(), &TokenStore::idle);
    MainUser::setToken(token);
    idle.wait(5000);
    QTest::qWait(50);
}
