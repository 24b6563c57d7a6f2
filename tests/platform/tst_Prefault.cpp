#include "platform/Prefault.h"

#include <QBackingStore>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPaintEvent>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <sys/mman.h>
#include <unistd.h>

#include <vector>

namespace {

const QImage *storeImage(QWidget &window)
{
    QBackingStore *store = window.backingStore();
    QPaintDevice *device = store ? store->paintDevice() : nullptr;
    return device && device->devType() == QInternal::Image ? static_cast<const QImage *>(device) : nullptr;
}

// The share of the memory's pages that are in memory.
double residentShare(const void *data, qsizetype bytes)
{
    const auto page = quintptr(sysconf(_SC_PAGESIZE));
    const auto begin = quintptr(data) & ~(page - 1);
    const auto end = quintptr(data) + quintptr(bytes);
    std::vector<unsigned char> pages((end - begin + page - 1) / page);
    if (mincore(reinterpret_cast<void *>(begin), end - begin, pages.data()) != 0)
        return -1;
    qsizetype in = 0;
    for (unsigned char p : pages)
        in += p & 1;
    return double(in) / double(pages.size());
}

double residentShare(const QImage &image) { return residentShare(image.constBits(), image.sizeInBytes()); }

class PaintCounter : public QWidget
{
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *) override { ++paints; }
};

} // namespace

class tst_Prefault : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // New memory comes into use page by page as it is first written; afterwards it is all in,
    // and what was written before is still there.
    void pagesAreMappedInKeepingWhatTheyHold()
    {
        const qsizetype bytes = 4 * 1024 * 1024;
        void *memory = mmap(nullptr, size_t(bytes), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        QVERIFY(memory != MAP_FAILED);
        auto *bytesAt = static_cast<char *>(memory);
        bytesAt[0] = 'x';
        bytesAt[bytes - 1] = 'y';
        QVERIFY(residentShare(memory, bytes) < 0.5);
        prefaultPages(memory, bytes);
        QTRY_COMPARE(residentShare(memory, bytes), 1.0);
        QCOMPARE(bytesAt[0], 'x');
        QCOMPARE(bytesAt[bytes - 1], 'y');
        QCOMPARE(bytesAt[bytes / 2], '\0');
        munmap(memory, size_t(bytes));
    }

    // The store is sized for the window and in memory before the window is shown, and its first
    // frame paints into that same store rather than one made afresh.
    void storeIsInMemoryBeforeTheFirstFrame()
    {
        PaintCounter window;
        window.resize(1600, 1000);
        (void)window.winId();
        prefaultBackingStore(&window);
        const QImage *image = storeImage(window);
        QVERIFY(image);
        QCOMPARE(image->size(), QSize(1600, 1000) * window.devicePixelRatio());
        QTRY_COMPARE(residentShare(*image), 1.0);

        const uchar *bits = image->constBits();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(window.paints > 0);
        QVERIFY(storeImage(window));
        QCOMPARE(storeImage(window)->constBits(), bits);
    }

    // Without the call a new store's pages come in only as the first frame writes them: what
    // the test above finds is the call's doing.
    void storeIsNotInMemoryOfItself()
    {
        QWidget window;
        window.resize(1600, 1000);
        (void)window.winId();
        window.backingStore()->resize(window.size());
        const QImage *image = storeImage(window);
        QVERIFY(image);
        QVERIFY(residentShare(*image) < 0.5);
    }

    // On Wayland a store has no buffer until its first paint: the call leaves it to that paint,
    // and the window shows. Run again by itself, as a program of its own, under a headless weston.
    void waylandStoreIsLeftToItsFirstPaint()
    {
        if (qEnvironmentVariableIsSet("TOVIX_PREFAULT_ON_WAYLAND")) {
            PaintCounter window;
            window.resize(800, 600);
            (void)window.winId();
            prefaultBackingStore(&window);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            QTRY_VERIFY(window.paints > 0);
            return;
        }
        const QString weston = QStandardPaths::findExecutable(QStringLiteral("weston"));
        if (weston.isEmpty())
            QSKIP("weston is not installed");
        QTemporaryDir runtime;
        QVERIFY(runtime.isValid());
        QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        QProcess compositor;
        compositor.setProcessEnvironment(env);
        compositor.start(weston, {QStringLiteral("--backend=headless-backend.so"), QStringLiteral("--socket=prefault")});
        QVERIFY(compositor.waitForStarted());
        const QString socket = QDir(runtime.path()).filePath(QStringLiteral("prefault"));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(socket), 10000);

        env.insert(QStringLiteral("WAYLAND_DISPLAY"), socket);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
        env.insert(QStringLiteral("QT_IM_MODULE"), QStringLiteral("compose")); // the headless compositor has no seat
        env.insert(QStringLiteral("TOVIX_PREFAULT_ON_WAYLAND"), QStringLiteral("1"));
        // Under the sanitizers, what Qt's Wayland plugin leaves at exit is not this test's concern.
        const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
        env.insert(QStringLiteral("ASAN_OPTIONS"),
                   asan.isEmpty() ? QStringLiteral("detect_leaks=0") : asan + QStringLiteral(":detect_leaks=0"));
        QProcess child;
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(QTest::currentTestFunction())});
        QVERIFY(child.waitForFinished(30000));
        compositor.terminate();
        compositor.waitForFinished(5000);
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
    }

    // Only a window made and not yet shown has a store to map in: nothing else is made for it.
    void nothingForAWindowNotMadeNorForAWidgetInOne()
    {
        QWidget window;
        auto *child = new QWidget(&window);
        prefaultBackingStore(&window);
        prefaultBackingStore(child);
        QVERIFY(!window.testAttribute(Qt::WA_WState_Created));
        QVERIFY(!window.backingStore());
        prefaultBackingStore(nullptr);
    }
};

QTEST_MAIN(tst_Prefault)
#include "tst_Prefault.moc"
