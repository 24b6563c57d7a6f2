/*
 * Runs one signed-in session of the shared API client against a locally started service while
 * LogCapture records what is logged, then searches the result for secrets. The order inside the
 * single test matters: the traffic comes first, the list of secrets is built from the token and
 * the cookies that traffic left behind, and only then are the captured lines and the files on disk
 * searched. Checks that something was logged and written keep the searches from passing on
 * nothing.
 */
#include "AppBasic/AppSettings.h"
#include "NetworkKit/AppCookieStore.h"
#include "NetworkKit/NetworkCookies.h"
#include "VelnoriaAPI/MainUserSession.h"
#include "VelnoriaAPI/NetworkAPIInteractor.h"
#include "signin/Config.h"
#include "signin/SettingsKeys.h"
#include "signin/TokenStore.h"

#include "IntegrationSupport.h"
#include "ServiceTestSupport.h"

#include <QBuffer>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// Everything the client logs during a sign-in, a refresh and uploads, with every logging
// category switched on, holds no token, no cookie value and no Authorization value; nor does any
// file it leaves.
class tst_NoSecretsInLogs : public QObject
{
    Q_OBJECT
    LocalServiceProcess m_service{{QStringLiteral("--quiet")}};
    QTemporaryDir m_config;

private Q_SLOTS:
    void initTestCase()
    {
        // Set before the client is used, so the settings it stores go into the temporary directory
        // that the file search starts from.
        qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=true"));
        LogCapture::install();
        QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
        NetworkAPIInteractor::shared().setBaseURL(m_service.originText());
        Config::setCookieHost(QStringLiteral("127.0.0.1"));
    }

    void fullSessionLogsNoSecret()
    {
        const QString token = QString::fromLatin1(LocalServiceProcess::devToken);
        auto &api = NetworkAPIInteractor::shared();

        // Sign-in, as the callback does it: token, cookie, service user, stored user, refresh.
        setTokenAndSettle(token);
        MainUserSession::setHankoCookie();
        const auto created = awaitTask(api.createUser(QStringLiteral("dev@tovix.test"), 0, 0, std::nullopt));
        QVERIFY(created && *created && (*created)->data);
        MainUser::save(MainUser::create(*(*created)->data, HankoCreateUserResponse()));
        QVERIFY(awaitVoid(MainUserSession::refresh()));

        // Uploads: the plain one and the profile update that chains two requests.
        QImage image(400, 300, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        QVERIFY(awaitTask(api.uploadAvatar(QStringLiteral("u_dev"), png, {})));
        QVERIFY(awaitTask(api.updateUserProfile(QStringLiteral("u_dev"), png, QStringLiteral("Dev"), {})));
        // A failure path too: its error lines print the reply body.
        awaitTask(api.getTaskInfo(QStringLiteral("no-such-task")));

        // Taken after the last request; whatever the settings sync further down logs is not in
        // this list.
        const QStringList lines = LogCapture::lines();
        QVERIFY(lines.size() > 20); // the session really logged
        QVERIFY(lines.join('\n').contains(QStringLiteral("getHeaders: ")));

        QStringList secrets{token};
        const CookieDictionary cookies = NetworkCookies::shared().customCookies();
        QVERIFY(cookies.contains(QStringLiteral("tvx_sid")));
        QStringList pairs;
        // Short values are searched only as name=value: a value like "eu" also sits in the word
        // "queue" and would raise a false alarm. From 6 characters on, the bare value counts as a
        // secret too.
        for (auto it = cookies.cbegin(); it != cookies.cend(); ++it) {
            pairs << it.key() + QLatin1Char('=') + it.value();
            if (it.value().size() >= 6)
                secrets << it.value();
        }
        for (const QNetworkCookie &c : AppCookieStore::shared().cookies())
            secrets << QString::fromUtf8(c.value());
        // Finds credentials that are not in the list. "Bearer abc" matches, a line ending in
        // "Bearer" does not; "missing bearer token" matches too, so the session must not log such
        // a refusal.
        static const QRegularExpression bearer(QStringLiteral(R"(Bearer\s+\S)"), QRegularExpression::CaseInsensitiveOption);
        for (const QString &line : lines) {
            for (const QString &secret : std::as_const(secrets))
                QVERIFY2(!line.contains(secret), qPrintable(line));
            for (const QString &pair : std::as_const(pairs))
                QVERIFY2(!line.contains(pair), qPrintable(line));
            QVERIFY2(!bearer.match(line).hasMatch(), qPrintable(line));
            QVERIFY2(!line.contains(QLatin1String("Authorization:"), Qt::CaseInsensitive), qPrintable(line));
        }

        // Nor a file: every file the session could have written, the settings first.
        AppSettings::shared().sync();
        QVERIFY(QFile::exists(AppSettings::shared().fileName(standardSuite())));
        QStringList roots{m_config.path()};
        // The test sets neither variable itself, so these directories are searched only if the
        // environment it is started in names them.
        for (const char *var : {"XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
            if (qEnvironmentVariableIsSet(var))
                roots << qEnvironmentVariable(var);
        }
        int files = 0;
        for (const QString &root : std::as_const(roots)) {
            // Hidden is needed for names with a leading dot, which QDirIterator otherwise passes
            // over.
            QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                QFile file(it.next());
                if (!file.open(QIODevice::ReadOnly))
                    continue;
                // Counted only once opened, so the final check proves that at least one file was
                // really read.
                ++files;
                const QByteArray bytes = file.readAll();
                for (const QString &secret : std::as_const(secrets))
                    QVERIFY2(!bytes.contains(secret.toUtf8()), qPrintable(file.fileName()));
            }
        }
        QVERIFY(files > 0);
    }

    void cleanupTestCase() { QCOMPARE(m_service.stop(), 0); }
};

QTEST_MAIN(tst_NoSecretsInLogs)
#include "tst_NoSecretsInLogs.moc"
