#pragma once

#include <QMutex>
#include <QRegularExpression>
#include <QStringList>

// Every log line of the process while it lives (the toasts are the "HUD:" lines), for the test to
// look at. Thread-safe.
class ShellLogCapture
{
public:
    ShellLogCapture()
    {
        clear();
        previous() = qInstallMessageHandler(&ShellLogCapture::handle);
    }
    ~ShellLogCapture() { qInstallMessageHandler(previous()); }

    static void clear()
    {
        QMutexLocker lock(&mutex());
        store().clear();
    }
    static QStringList lines()
    {
        QMutexLocker lock(&mutex());
        return store();
    }
    static int count(const QString &line) { return int(lines().count(line)); }
    // The titles of the toasts shown so far, in order.
    static QStringList toasts()
    {
        static const QRegularExpression title(QString::fromLatin1(R"re(^HUD:.*title: "(.*)", subTitle: )re"));
        QStringList out;
        for (const QString &line : lines()) {
            const auto m = title.match(line);
            if (m.hasMatch())
                out << m.captured(1);
        }
        return out;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        {
            QMutexLocker lock(&mutex());
            store() << message;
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
    static QtMessageHandler &previous()
    {
        static QtMessageHandler h = nullptr;
        return h;
    }
};
