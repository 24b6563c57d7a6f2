#pragma once

#include <QMutex>
#include <QStringList>
#include <QUrl>

// The lines of the account module's categories ("tovix.account", "tovix.account.user"), and every
// line of the process, kept from the moment a capture is made until it goes.
class AccountLogCapture
{
public:
    AccountLogCapture()
    {
        QMutexLocker lock(&mutex());
        account().clear();
        all().clear();
        s_previous = qInstallMessageHandler(&AccountLogCapture::handler);
    }
    ~AccountLogCapture() { qInstallMessageHandler(s_previous); }

    static QStringList lines()
    {
        QMutexLocker lock(&mutex());
        return account();
    }
    static QStringList everything()
    {
        QMutexLocker lock(&mutex());
        return all();
    }
    static void clear()
    {
        QMutexLocker lock(&mutex());
        account().clear();
        all().clear();
    }

private:
    static void handler(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        {
            QMutexLocker lock(&mutex());
            all() << message;
            if (context.category && QByteArrayView(context.category).startsWith("tovix.account"))
                account() << message;
        }
        if (type != QtDebugMsg && type != QtInfoMsg && s_previous)
            s_previous(type, context, message);
    }
    static QMutex &mutex()
    {
        static QMutex m;
        return m;
    }
    static QStringList &account()
    {
        static QStringList lines;
        return lines;
    }
    static QStringList &all()
    {
        static QStringList lines;
        return lines;
    }
    static inline QtMessageHandler s_previous = nullptr;
};

// The text of a user record as a sign-in link carries it.
inline QString userItem(const char *json)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(QString::fromUtf8(json)));
}
