/*
 * Checks that the shared SystemColorScheme takes its value from the desktop's colour setting and
 * follows later changes. A fake settings object is registered under the portal's name on the
 * session bus, answers the first query and then sends change signals by hand. Query and answer
 * share the test's own thread, so the event loop must turn before a result can be compared. The
 * test is skipped without a session bus or when the portal's name is taken.
 */
#include "language/SystemColorScheme.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

// A stand-in for the desktop portal's settings on the session bus.
class FakePortalSettings : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    uint scheme = 1;

public Q_SLOTS:
    QDBusVariant ReadOne(const QString &nameSpace, const QString &key)
    {
        if (nameSpace == QLatin1String("org.freedesktop.appearance") && key == QLatin1String("color-scheme"))
            return QDBusVariant(scheme);
        // Any other key gets an empty string rather than a D-Bus error.
        return QDBusVariant(QString());
    }
};

class tst_SystemColorScheme : public QObject
{
    Q_OBJECT
    FakePortalSettings portal;

    static void emitSettingChanged(QDBusConnection &bus, const QString &key, uint value)
    {
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/portal/desktop"),
                                                         QStringLiteral("org.freedesktop.portal.Settings"),
                                                         QStringLiteral("SettingChanged"));
        signal << QStringLiteral("org.freedesktop.appearance") << key << QVariant::fromValue(QDBusVariant(value));
        // A failed QVERIFY returns from this helper only; the calling test runs on.
        QVERIFY(bus.send(signal));
    }

private Q_SLOTS:
    void followsTheDesktopPortal()
    {
        if (!QDBusConnection::sessionBus().isConnected())
            QSKIP("no session bus");
        // The portal speaks from a connection of its own, as a real one would.
        QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-portal"));
        QVERIFY(bus.isConnected());
        if (!bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop")))
            QSKIP("a desktop portal already runs on this bus");
        QVERIFY(bus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &portal,
                                   QDBusConnection::ExportAllSlots));

        SystemColorScheme &system = SystemColorScheme::shared();
        QCOMPARE(system.colorScheme(), ColorScheme::light); // until the desktop answers
        // Attached before the watching starts, so that the first change is counted too.
        QSignalSpy changed(&system, &SystemColorScheme::colorSchemeChanged);
        QElapsedTimer clock;
        clock.start();
        system.startWatchingDesktop();
        // A blocking call waits 25 s for this very thread to answer; a loaded machine takes far less.
        QVERIFY2(clock.elapsed() < 10000, "the query must not block");
        // The fake answers 1, which means dark. QTRY_COMPARE spins the event loop, and only then
        // can ReadOne run.
        QTRY_COMPARE(system.colorScheme(), ColorScheme::dark);

        emitSettingChanged(bus, QStringLiteral("color-scheme"), 2u);
        QTRY_COMPARE(system.colorScheme(), ColorScheme::light);
        emitSettingChanged(bus, QStringLiteral("accent-color"), 1u);
        // There is no change to poll for here, so a fixed wait gives the signal time to arrive.
        QTest::qWait(100);
        QCOMPARE(system.colorScheme(), ColorScheme::light);
        // Light to dark, then dark to light. The accent-color signal adds nothing, although its
        // value 1 means dark under the other key.
        QCOMPARE(changed.size(), 2);
    }
};

QTEST_GUILESS_MAIN(tst_SystemColorScheme)
#include "tst_SystemColorScheme.moc"
