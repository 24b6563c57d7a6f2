/*
 * Tests that settings values, their types and their files survive a process restart, damage, a
 * late change and a slow disk. To see what truly reached the disk, the test program starts itself
 * again with an environment variable set, and main() then acts as a small reader or writer instead
 * of running tests. The reader prints a value through describe(), and the parent compares that
 * with describe() of the value it expects. All tests share the one AppSettings::shared() store, so
 * cleanup() has to empty it between them.
 */
#include "AppBasic/AppSettings.h"
#include "TestSettingsHome.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QSemaphore>
#include <QTest>
#include <QThread>

#include <sys/stat.h>

// What a fresh process reads back: "<type id> <value as JSON-ish text>".
static QByteArray readInChild(AppSettings::Suite suite, const QString &key)
{
    // The child sees only the files, so pending changes must be on disk before it starts.
    AppSettings::shared().sync();
    QProcess child;
    // The copied environment carries the XDG_CONFIG_HOME that main() set, which is how the child
    // finds the same settings folder.
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TOVIX_SETTINGS_CHILD"), key);
    env.insert(QStringLiteral("TOVIX_SETTINGS_SUITE"), suite == standardSuite() ? "standard" : "group");
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("-silent")});
    child.waitForFinished(30000);
    return child.readAllStandardOutput().trimmed();
}

// Both processes use this same text form, so equal text means equal type and equal value. With
// Qt's type ids, true gives "1 true", and a list of "a" and 2.5 gives "list[10 a|6 2.5]". An
// invalid value gives "0 ", which readInChild() trims to "0".
static QByteArray describe(const QVariant &v)  // NOLINT(misc-no-recursion)
{
    if (v.typeId() == QMetaType::QVariantList) {
        QByteArrayList parts;
        for (const QVariant &e : v.toList())
            parts << describe(e);
        return "list[" + parts.join('|') + ']';
    }
    // Bytes are written as hex because the child prints with fputs, which would stop at a zero
    // byte. Dates keep their milliseconds, so a loss of precision shows up as a difference.
    QByteArray text = v.typeId() == QMetaType::QByteArray ? v.toByteArray().toHex()
                    : v.typeId() == QMetaType::QDateTime ? v.toDateTime().toString(Qt::ISODateWithMs).toUtf8()
                    : v.toString().toUtf8();
    return QByteArray::number(v.typeId()) + ' ' + text;
}

// Each slot is run by QTest as a test, with cleanup() after every one and after every data row. A
// test can therefore assume both suites are empty when it starts.
class tst_AppSettings : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup()
    {
        // Kept-aside files have dated names, so they are found by pattern and not by a fixed name.
        for (const QString &name : asideFiles())
            QFile::remove(QFileInfo(AppSettings::shared().fileName(standardSuite())).dir().filePath(name));
        QFile::remove(AppSettings::shared().fileName(standardSuite()));
        QFile::remove(AppSettings::shared().fileName(appGroupSuite()));
        // The reload comes after the removals, so the store rereads a folder without files and
        // drops the values of the last test.
        AppSettings::shared().reloadForTesting();
    }

    void typesSurviveRestart_data()
    {
        QTest::addColumn<QVariant>("value");
        // The type expected after the restart, which can differ from the type put in: an int comes
        // back as a 64-bit integer.
        QTest::addColumn<int>("type");
        QTest::newRow("text") << QVariant(QStringLiteral("zh-Hans")) << int(QMetaType::QString);
        QTest::newRow("text that looks like a number") << QVariant(QStringLiteral("2")) << int(QMetaType::QString);
        QTest::newRow("integer") << QVariant(2) << int(QMetaType::LongLong);
        // This is -(2^53 + 1), which a double cannot hold exactly, so a store that passed integers
        // through doubles would fail here.
        QTest::newRow("negative integer") << QVariant(qlonglong(-9007199254740993LL)) << int(QMetaType::LongLong);
        QTest::newRow("true") << QVariant(true) << int(QMetaType::Bool);
        QTest::newRow("false") << QVariant(false) << int(QMetaType::Bool);
        QTest::newRow("double") << QVariant(0.12) << int(QMetaType::Double);
        // A double with no fraction must not come back as an integer.
        QTest::newRow("whole double") << QVariant(3.0) << int(QMetaType::Double);
        // The length of 10 is given because the data has a zero byte after its first 8 characters;
        // without it the array would end there.
        QTest::newRow("data") << QVariant(QByteArray("{\"ID\":1}\0x", 10)) << int(QMetaType::QByteArray);
        QTest::newRow("date") << QVariant(QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58, 120), Qt::UTC))
                              << int(QMetaType::QDateTime);
        QTest::newRow("chinese and emoji") << QVariant(QStringLiteral("拷贝成功 😊")) << int(QMetaType::QString);
    }
    void typesSurviveRestart()
    {
        QFETCH(QVariant, value);
        QFETCH(int, type);
        for (auto suite : {standardSuite(), appGroupSuite()}) {
            AppSettings::shared().setValue(suite, QStringLiteral("k"), value);
            QVariant expected = value;
            // QVariant(2) holds an int and would be described as "2 2", while the child reports "4
            // 2", so the expected value is widened first.
            if (type == int(QMetaType::LongLong))
                expected = value.toLongLong();
            const QByteArray back = readInChild(suite, QStringLiteral("k"));
            // Checked apart from the text so that a wrong type is reported as such before the full
            // comparison.
            QCOMPARE(back.split(' ').first().toInt(), type);
            QCOMPARE(back, describe(expected));
        }
    }

    void nestedValuesKeepTypes()
    {
        const QVariantMap map{{"n", 1}, {"b", true}, {"list", QVariantList{QStringLiteral("a"), 2.5}}};
        AppSettings::shared().setValue(appGroupSuite(), QStringLiteral("m"), map);
        // The part before the slash is the stored key and the part after it is looked up inside
        // the map, so "m/n" reads entry "n" of "m".
        QCOMPARE(readInChild(appGroupSuite(), QStringLiteral("m/n")), describe(qlonglong(1)));
        QCOMPARE(readInChild(appGroupSuite(), QStringLiteral("m/b")), describe(true));
        QCOMPARE(readInChild(appGroupSuite(), QStringLiteral("m/list")), describe(QVariantList{QStringLiteral("a"), 2.5}));
    }

    void suitesAreSeparate()
    {
        AppSettings::shared().setValue(standardSuite(), QStringLiteral("only"), 1);
        QVERIFY(AppSettings::shared().contains(standardSuite(), QStringLiteral("only")));
        QVERIFY(!AppSettings::shared().contains(appGroupSuite(), QStringLiteral("only")));
        QVERIFY(AppSettings::shared().fileName(standardSuite()) != AppSettings::shared().fileName(appGroupSuite()));
    }

    void removeAndChangedSignal()
    {
        QSignalSpy spy(&AppSettings::shared(), &AppSettings::changed);
        AppSettings::shared().setValue(standardSuite(), QStringLiteral("x"), 1);
        AppSettings::shared().remove(standardSuite(), QStringLiteral("x"));
        QCOMPARE(spy.count(), 2);
        // The second signal is the one from remove(), and its second argument is the key.
        QCOMPARE(spy.at(1).at(1).toString(), QStringLiteral("x"));
        AppSettings::shared().reloadForTesting();
        QVERIFY(!AppSettings::shared().contains(standardSuite(), QStringLiteral("x")));
    }

    // Setting what the suite already holds leaves its file alone (no rewrite, no sync to disk);
    // the same value of another type, or another value, is written.
    void sameValueLeavesTheFileAlone()
    {
        AppSettings &settings = AppSettings::shared();
        const QString file = settings.fileName(standardSuite());
        // Tells whether the file was replaced: a write that puts a new file in its place changes
        // the inode number. Gives 0 when the file cannot be examined.
        const auto inode = [&file] {
            struct stat st {};
            return ::stat(QFile::encodeName(file).constData(), &st) == 0 ? st.st_ino : ino_t(0);
        };
        QSignalSpy spy(&settings, &AppSettings::changed);
        settings.setValue(standardSuite(), QStringLiteral("lang"), QStringLiteral("zh-Hans"));
        settings.setValue(standardSuite(), QStringLiteral("flag"), qlonglong(1));
        settings.sync();
        const ino_t written = inode();
        // Without this check a missing file would give 0 both times, and the comparison below
        // would pass for nothing.
        QVERIFY(written != 0);
        settings.setValue(standardSuite(), QStringLiteral("lang"), QStringLiteral("zh-Hans"));
        settings.sync();
        QCOMPARE(inode(), written);
        // Two first sets and one repeated set make three signals, though the repeated one wrote
        // nothing.
        QCOMPARE(spy.count(), 3); // observers still hear of every set
        // 1 and true are equal as numbers, so the store has to compare types as well to notice
        // this change.
        settings.setValue(standardSuite(), QStringLiteral("flag"), true);
        settings.sync();
        QVERIFY(inode() != written);
        QCOMPARE(readInChild(standardSuite(), QStringLiteral("flag")), describe(true));
        settings.setValue(standardSuite(), QStringLiteral("lang"), QStringLiteral("en"));
        QCOMPARE(readInChild(standardSuite(), QStringLiteral("lang")), describe(QStringLiteral("en")));
    }

    // A file that cannot be read is kept beside under a dated name, named in one log line, and the
    // suite starts from defaults; a readable one stays where it is.
    void unreadableFileIsKeptAside_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("readable");
        QTest::newRow("cut JSON") << QByteArray("{\"a\": [1, 2") << false;
        QTest::newRow("binary") << QByteArray("\x89PNG\r\n\x1a\n\0\0\xff\xfe", 12) << false;
        // This row and the two after it hold well-formed values, but the top level is not an
        // object, so there are no keys to load and the file counts as unreadable.
        QTest::newRow("array") << QByteArray("[1, 2]") << false;
        QTest::newRow("text") << QByteArray("\"a\"") << false;
        QTest::newRow("number") << QByteArray("42") << false;
        // An empty file is accepted as a suite without values: nothing is moved aside and nothing
        // is logged.
        QTest::newRow("empty") << QByteArray("") << true;
        QTest::newRow("object") << QByteArray("{\"a\": 1}") << true;
    }
    void unreadableFileIsKeptAside()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, readable);
        const QString path = AppSettings::shared().fileName(standardSuite());
        {
            // The inner scope closes the file, so its bytes are written out before the store
            // reloads.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(bytes);
        }
        QStringList log;
        {
            // Captures during the reload alone, so the log holds only what reading this file
            // produced.
            const WarningCapture capture(&log);
            AppSettings::shared().reloadForTesting();
        }
        const QStringList aside = asideFiles();
        if (readable) {
            QVERIFY(aside.isEmpty());
            QVERIFY(log.isEmpty());
            // Of the two readable rows, only the object holds "a"; the empty file must not.
            QCOMPARE(AppSettings::shared().contains(standardSuite(), QStringLiteral("a")), !bytes.isEmpty());
            return;
        }
        QCOMPARE(aside.size(), 1);
        // Eight digits for the date and six for the time, so an ending such as
        // "unreadable-20240229-235958" fits.
        QVERIFY2(QRegularExpression(QStringLiteral(R"(^app\.tovix\.Tovix\.json\.unreadable-\d{8}-\d{6}$)")).match(aside.first()).hasMatch(),
                 qPrintable(aside.first()));
        QFile kept(QFileInfo(path).dir().filePath(aside.first()));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), bytes);
        QCOMPARE(log.size(), 1);
        // The one warning has to give both the original path and the new name, so that the kept
        // file can be found from the log.
        QVERIFY2(log.first().contains(path) && log.first().contains(aside.first()), qPrintable(log.first()));

        QVERIFY(!AppSettings::shared().contains(standardSuite(), QStringLiteral("a")));
        // The suite must be usable again after the failure: a new value is written under the
        // normal name and read back by a child.
        AppSettings::shared().setValue(standardSuite(), QStringLiteral("a"), 5);
        QCOMPARE(readInChild(standardSuite(), QStringLiteral("a")), describe(qlonglong(5)));
        QCOMPARE(asideFiles(), aside); // the kept file is left alone
    }

    // A change made just before the process ends, with no sync and no turn of the event loop,
    // is on disk when it has gone.
    void changeMadeAtQuitIsWritten()
    {
        // This child takes the second branch in main(): it sets its values and returns without
        // calling sync().
        QProcess child;
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TOVIX_SETTINGS_QUIT_CHILD"), QStringLiteral("last words"));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("-silent")});
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitCode(), 0);
        // The parent's store must reread the files, since the change was made by another process.
        AppSettings::shared().reloadForTesting();
        QCOMPARE(AppSettings::shared().value(standardSuite(), QStringLiteral("atQuit")), QVariant(QStringLiteral("last words")));
        // The child set this key and removed it again before it ended, so the later change must
        // win.
        QCOMPARE(AppSettings::shared().value(appGroupSuite(), QStringLiteral("gone")), QVariant());
    }

    // The file is written on another thread: while that write is held up, the caller goes on
    // setting and reading values, and sync() waits for it.
    void filesAreWrittenOffTheCallingThread()
    {
        QSemaphore entered;
        QSemaphore release;
        QThread *writer = nullptr;
        // Runs on the writing thread before each write: it reports that the write has begun, then
        // blocks until the test hands out a permit. It refers to locals of this function, so it
        // has to be cleared before they go out of scope.
        AppSettings::shared().setBeforeWriteHookForTesting([&] {
            writer = QThread::currentThread();
            entered.release();
            release.acquire();
        });
        AppSettings::shared().setValue(standardSuite(), QStringLiteral("first"), 1);
        QVERIFY(entered.tryAcquire(1, 10000)); // the write of "first" is held up now
        // Reading writer here is in order because the hook sets it before releasing the semaphore
        // that was just acquired.
        QVERIFY(writer && writer != QThread::currentThread());
        AppSettings::shared().setValue(standardSuite(), QStringLiteral("second"), 2);
        AppSettings::shared().remove(standardSuite(), QStringLiteral("first"));
        QCOMPARE(AppSettings::shared().value(standardSuite(), QStringLiteral("second")), QVariant(2));
        QVERIFY(!AppSettings::shared().contains(standardSuite(), QStringLiteral("first")));

        bool synced = false;
        // sync() blocks while the write is held up, and this thread must stay free to release it,
        // so the call is made on a thread of its own.
        QThread *syncer = QThread::create([&] {
            AppSettings::shared().sync();
            synced = true;
        });
        syncer->start();
        // wait() returns false when the time runs out with the thread still running, which here
        // means sync() has not returned early.
        QVERIFY(!syncer->wait(200)); // the disk is still held up
        release.release(2); // the held write and the one after it
        QVERIFY(syncer->wait(10000));
        delete syncer;
        QVERIFY(synced);
        // Cleared before readInChild(), which calls sync(): a further write would otherwise wait
        // for a permit that nobody gives.
        AppSettings::shared().setBeforeWriteHookForTesting({});
        QCOMPARE(readInChild(standardSuite(), QStringLiteral("second")), describe(qlonglong(2)));
        QCOMPARE(readInChild(standardSuite(), QStringLiteral("first")), QByteArray("0")); // no value
    }

    void folderAndFilesAreOwnerOnly()
    {
        const QString path = AppSettings::shared().fileName(standardSuite());
        const QString folder = QFileInfo(path).path();
        // As an older version left them: readable by everyone.
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                                  | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
        // With its file gone, the group suite covers a newly created file, while the standard
        // suite covers one that already exists with wider permissions.
        QFile::remove(AppSettings::shared().fileName(appGroupSuite()));
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("{}");
        }
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
        AppSettings::shared().reloadForTesting();
        AppSettings::shared().setValue(standardSuite(), QStringLiteral("k"), 1);
        AppSettings::shared().setValue(appGroupSuite(), QStringLiteral("k"), 1); // a file new to this start
        AppSettings::shared().sync();

        // Gives the nine permission bits, or -1 when the path cannot be examined, which matches
        // none of the expected modes.
        const auto mode = [](const QString &p) {
            struct stat st {};
            return ::stat(QFile::encodeName(p).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
        };
        // The folder went in as 0755 and the standard file as 0644; both must have lost all access
        // for group and others.
        QCOMPARE(mode(folder), 0700);
        QCOMPARE(mode(path), 0600);
        QCOMPARE(mode(AppSettings::shared().fileName(appGroupSuite())), 0600);
    }

private:
    // Names without their folder, so callers join them to the folder of the standard settings file
    // to open or remove them.
    static QStringList asideFiles()
    {
        return QFileInfo(AppSettings::shared().fileName(standardSuite())).dir().entryList({QStringLiteral("*.unreadable-*")}, QDir::Files);
    }

    // Collects the warnings while it lives.
    class WarningCapture
    {
    public:
        // The list belongs to the caller and must outlive this object. The target is set before
        // the handler is installed, so the first warning already has somewhere to go.
        explicit WarningCapture(QStringList *into)
        {
            target() = into;
            previous() = qInstallMessageHandler(&WarningCapture::handle);
        }
        ~WarningCapture()
        {
            // The old handler goes back first, so the target is cleared only once new messages no
            // longer come here.
            qInstallMessageHandler(previous());
            target() = nullptr;
        }

    private:
        static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
        {
            // Warnings are collected and not passed on; messages of other types still reach the
            // earlier handler.
            if (type == QtWarningMsg && target())
                target()->append(message);
            else if (previous())
                previous()(type, context, message);
        }
        // Qt takes a plain function as message handler, with no object attached, so the state is
        // static. Only one capture can therefore be active at a time.
        static QStringList *&target()
        {
            static QStringList *t = nullptr;
            return t;
        }
        static QtMessageHandler &previous()
        {
            static QtMessageHandler h = nullptr;
            return h;
        }
    };
};

// Runs in one of three ways: as a child that prints one value, as a child that changes settings
// and quits, or as the test run itself. The child branches come first because
// useTemporarySettingsHome() would point them at a new folder and not at their parent's.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The child reads the folder its parent chose (inherited XDG_CONFIG_HOME).
    if (qEnvironmentVariableIsSet("TOVIX_SETTINGS_CHILD")) {
        const QString path = qEnvironmentVariable("TOVIX_SETTINGS_CHILD");
        const auto suite = qEnvironmentVariable("TOVIX_SETTINGS_SUITE") == QLatin1String("standard") ? standardSuite() : appGroupSuite();
        const QString top = path.section(QLatin1Char('/'), 0, 0);
        QVariant v = AppSettings::shared().value(suite, top);
        // Goes one level down: everything after the first slash is taken as a single key of the
        // map. A path without a slash prints the stored value itself.
        if (path.contains(QLatin1Char('/')))
            v = v.toMap().value(path.section(QLatin1Char('/'), 1));
        std::fputs(describe(v).constData(), stdout);
        return 0;
    }
    if (qEnvironmentVariableIsSet("TOVIX_SETTINGS_QUIT_CHILD")) {
        // A set followed by a remove must leave no value behind, even when the process ends right
        // after.
        AppSettings::shared().setValue(appGroupSuite(), QStringLiteral("gone"), 1);
        AppSettings::shared().remove(appGroupSuite(), QStringLiteral("gone"));
        AppSettings::shared().setValue(standardSuite(), QStringLiteral("atQuit"), qEnvironmentVariable("TOVIX_SETTINGS_QUIT_CHILD"));
        return 0;
    }
    useTemporarySettingsHome(); // a folder of this run alone: other suites may run side by side
    tst_AppSettings t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_AppSettings.moc"
