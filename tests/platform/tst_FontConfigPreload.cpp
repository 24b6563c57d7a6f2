#include "platform/FontConfigPreload.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QTest>

class tst_FontConfigPreload : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fontsWhileTheReadRuns_data()
    {
        QTest::addColumn<QByteArray>("startupToken");
        QTest::newRow("started by hand") << QByteArray();
        QTest::newRow("started by a launcher") << QByteArray("launcher-token");
    }

    // Qt asking for the fonts while the thread still reads them, or fills Qt's database with them,
    // gets the same fonts as after it; a launcher's start-up token only moves the read later.
    void fontsWhileTheReadRuns()
    {
        QFETCH(QByteArray, startupToken);
        if (startupToken.isEmpty())
            qunsetenv("DESKTOP_STARTUP_ID");
        else
            qputenv("DESKTOP_STARTUP_ID", startupToken);
        QStringList during;
        {
            FontConfigPreload preload;
            preload.applicationReady();
            during = QFontDatabase::families();
            preload.wait();
            preload.wait(); // a second wait has nothing left to wait for
        }
        QVERIFY(!during.isEmpty());
        QCOMPARE(QFontDatabase::families(), during);
    }

    // A start that ends early (a second start handing over) never waits, or never tells that the
    // application exists: the thread ends with its owner all the same.
    void endsWithItsOwner()
    {
        for (int i = 0; i < 3; ++i)
            FontConfigPreload preload;
        FontConfigPreload told;
        told.applicationReady();
        told.applicationReady();
    }
};

QTEST_MAIN(tst_FontConfigPreload)
#include "tst_FontConfigPreload.moc"
