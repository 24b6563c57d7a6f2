/*
 * Checks how the kit finds its resource bundle and what it serves from it: translated strings,
 * light and dark colours, and image paths. The search runs once per process and its result is
 * kept, so the case where no bundle exists can't be tested in the same process. For that, the
 * program starts itself again with an environment variable set, and main takes a different path.
 */
#include "AppBasic/KitResourceBundle.h"

#include <QDir>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class tst_KitResourceBundle : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void searchOrder()
    {
        QTemporaryDir first, second, third;
        QVERIFY(QDir(third.path()).mkdir(KitResourceBundle::folderName));
        // Only the third candidate holds it.
        QCOMPARE(KitResourceBundle::find({first.path(), QString(), second.path(), third.path()}),
                 std::optional<QString>(third.path() + "/AppBasic_AppBasic.bundle"));
        // Now the first and third folders both hold the bundle, and the earlier one in the list
        // wins.
        QVERIFY(QDir(first.path()).mkdir(KitResourceBundle::folderName));
        QCOMPARE(KitResourceBundle::find({first.path(), third.path()}),
                 std::optional<QString>(first.path() + "/AppBasic_AppBasic.bundle"));
        QCOMPARE(KitResourceBundle::find({second.path()}), std::nullopt);
    }

    void embeddedBundleIsFoundOnce()
    {
        const int before = KitResourceBundle::searchCountForTesting();
        const KitResourceBundle &bundle = kitResourceBundle();
        QCOMPARE(&kitResourceBundle(), &bundle);
        // At most one, not exactly one, because something earlier in the process may already have
        // triggered the search.
        QVERIFY(KitResourceBundle::searchCountForTesting() - before <= 1);
        const int after = KitResourceBundle::searchCountForTesting();
        kitResourceBundle();
        QCOMPARE(KitResourceBundle::searchCountForTesting(), after);
        QVERIFY(bundle.path().endsWith(QStringLiteral("AppBasic_AppBasic.bundle")));
    }

    void resources()
    {
        const KitResourceBundle &bundle = kitResourceBundle();
        QCOMPARE(bundle.localizedString(QStringLiteral("前"), QLocale(QStringLiteral("en_US"))), QStringLiteral("ago"));
        QCOMPARE(bundle.localizedString(QStringLiteral("前"), QLocale(QStringLiteral("zh_CN"))), QStringLiteral("前"));
        // There is no German text for this key, so the English one is used.
        QCOMPARE(bundle.localizedString(QStringLiteral("后"), QLocale(QStringLiteral("de_DE"))), QStringLiteral("from now"));
        // An unknown key is returned unchanged, not as empty text.
        QCOMPARE(bundle.localizedString(QStringLiteral("no such key"), QLocale(QStringLiteral("en_US"))), QStringLiteral("no such key"));
        QVERIFY(bundle.color(QStringLiteral("appBkgColor"), false).has_value());
        QVERIFY(bundle.color(QStringLiteral("chatListBkgColor"), true).has_value());
        QVERIFY(bundle.color(QStringLiteral("appBkgColor"), false) != bundle.color(QStringLiteral("appBkgColor"), true));
        QCOMPARE(bundle.color(QStringLiteral("missing"), false), std::nullopt);
        for (const char *image : {"out-of-stock", "velnoria_qrcode"})
            QVERIFY2(QImageReader(bundle.imagePath(QString::fromLatin1(image))).canRead(), image);
        QVERIFY(bundle.imagePath(QStringLiteral("missing")).isEmpty());
        // A name that climbs out of the image folder is treated like a missing image.
        QVERIFY(bundle.imagePath(QStringLiteral("../Colors")).isEmpty());
    }

    void missingBundleEndsTheProcess()
    {
        QProcess child;
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TOVIX_KIT_BUNDLE_CHILD"), QStringLiteral("1"));
        child.setProcessEnvironment(env);
        // Runs this same executable; the variable set above sends it into the short branch of
        // main.
        child.start(QCoreApplication::applicationFilePath());
        QVERIFY(child.waitForFinished(20000));
        // A fatal message may abort the process or end it with an error code, depending on the
        // platform, so either counts.
        QVERIFY(child.exitStatus() == QProcess::CrashExit || child.exitCode() != 0);
        QVERIFY2(child.readAllStandardError().contains("unable to find bundle named AppBasic_AppBasic"), "no fatal message");
    }
};

int main(int argc, char **argv)
{
    // Has to be checked before the tests run; otherwise the child would run the whole suite and
    // start children of its own.
    if (qEnvironmentVariableIsSet("TOVIX_KIT_BUNDLE_CHILD")) {
        QCoreApplication app(argc, argv);
        // Must come before the first kitResourceBundle() call, since that call fixes the result.
        KitResourceBundle::setCandidateFoldersForTesting({QStringLiteral("/nonexistent")});
        kitResourceBundle();
        // Reached only if the missing bundle did not end the process; the zero exit code then
        // fails the parent's check.
        return 0;
    }
    QCoreApplication app(argc, argv);
    tst_KitResourceBundle test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_KitResourceBundle.moc"
