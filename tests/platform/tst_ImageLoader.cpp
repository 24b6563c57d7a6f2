/*
 * Loads pictures from a loopback server or a picked file and checks that every request completes
 * exactly once. A Probe starts a request, counts its completions and notes whether one came while
 * load() was still running. The tests follow a request through download, decoding and the two
 * caches, and through its early ends: cancelling, the death of its owner and the loader's
 * destruction. Server and cache directory are shared by the whole run, so hit counts are compared
 * as differences.
 */
#include "platform/ImageLoader.h"

#include "ImageTestServer.h"
#include "language/LanguageSettings.h"
#include "../AppBasic/TestSettingsHome.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Records completions of one request and whether one arrived inside load().
struct Probe
{
    // Tests wait for this to reach 1 and read it again later, which exposes a second completion.
    int calls = 0;
    ImageResult last;
    bool inLoad = false;
    bool completedInsideLoad = false;

    // The closure keeps a pointer to this Probe, so the Probe must stay where it is until its
    // request is done. The tests with several probes size their vector up front for that reason.
    ImageLoader::Completion completion()
    {
        return [this](const ImageResult &r) {
            ++calls;
            last = r;
            if (inLoad)
                completedInsideLoad = true;
        };
    }
    ImageLoader::Ticket start(ImageLoader &loader, const ImageRequest &request, QObject *owner = nullptr)
    {
        // The flag is up exactly while load() runs, so a completion that sees it set was delivered
        // synchronously.
        inLoad = true;
        const auto t = loader.load(request, owner, completion());
        inLoad = false;
        return t;
    }
};

} // namespace

class tst_ImageLoader : public QObject
{
    Q_OBJECT
    ImageTestServer *server = nullptr;
    QTemporaryDir cacheDir;

    // Each loader made here starts with an empty memory cache but uses the same disk directory, so
    // a picture fetched by one test may be on disk for the next. Tests that count downloads
    // therefore ask for picture numbers of their own.
    std::unique_ptr<ImageLoader> makeLoader(qint64 cap = 32 * 1024 * 1024)
    {
        return std::make_unique<ImageLoader>(cacheDir.path() + QStringLiteral("/loader"), cap);
    }

private Q_SLOTS:
    void initTestCase()
    {
        useTemporarySettingsHome();
        server = new ImageTestServer;
    }
    void cleanupTestCase() { delete server; }

    void decodesAtPointSizeTimesRatio()
    {
        auto loader = makeLoader();
        Probe p;
        p.start(*loader, ImageRequest::remote(server->url(QStringLiteral("/big/1")), QSize(100, 100), 2.0));
        QTRY_COMPARE(p.calls, 1);
        QVERIFY(!p.completedInsideLoad);
        QVERIFY2(p.last.ok(), qPrintable(p.last.error));
        // 800×600 fitted into 200×200 pixels, ratio kept.
        QCOMPARE(p.last.image.size(), QSize(200, 150));
        QCOMPARE(p.last.image.devicePixelRatio(), 2.0);
        // Logical size is pixels over ratio: 200 / 2 = 100 and 150 / 2 = 75.
        QCOMPARE(p.last.image.deviceIndependentSize(), QSizeF(100, 75));

        Probe fill;
        ImageRequest r = ImageRequest::remote(server->url(QStringLiteral("/big/1")), QSize(100, 100), 1.0);
        r.aspectMode = Qt::KeepAspectRatioByExpanding;
        fill.start(*loader, r);
        QTRY_COMPARE(fill.calls, 1);
        // Expanding takes the larger of the two scales, 100/800 and 100/600, so the height becomes
        // 100 and the width 800 / 6 = 133. Without a canvas the excess width is not cropped.
        QCOMPARE(fill.last.image.size(), QSize(133, 100));

        // On a canvas: exactly the requested pixels, centre-cropped, corners rounded.
        Probe canvas;
        ImageRequest c = ImageRequest::remote(server->url(QStringLiteral("/big/1")), QSize(50, 50), 2.0);
        c.aspectMode = Qt::KeepAspectRatioByExpanding;
        c.canvas = true;
        c.cornerRadius = 10;
        canvas.start(*loader, c);
        QTRY_COMPARE(canvas.calls, 1);
        // 50 points at a ratio of 2 make 100 pixels each way.
        QCOMPARE(canvas.last.image.size(), QSize(100, 100));
        QCOMPARE(canvas.last.image.devicePixelRatio(), 2.0);
        // The rounding leaves the corner pixel fully transparent, while the middle of the top edge
        // stays opaque.
        QCOMPARE(canvas.last.image.pixelColor(0, 0).alpha(), 0);
        QCOMPARE(canvas.last.image.pixelColor(50, 0).alpha(), 255);
        // Picture 1 has hue 1 × 37 = 37. PNG is lossless, so the colour can be compared exactly.
        QCOMPARE(canvas.last.image.pixelColor(50, 50).rgb(), QColor::fromHsv(37, 200, 220).rgb());
    }

    void memoryHitIsDeliveredLaterAndSkipsNetwork()
    {
        auto loader = makeLoader();
        const ImageRequest r = ImageRequest::remote(server->url(QStringLiteral("/img/2")), QSize(32, 32));
        Probe first;
        first.start(*loader, r);
        QTRY_COMPARE(first.calls, 1);
        QVERIFY(!first.last.fromMemoryCache);
        QVERIFY(!loader->cachedImage(r).isNull());
        const int hits = server->hits();

        Probe second;
        second.start(*loader, r);
        // Even with the picture in memory nothing is delivered before the event loop turns, so
        // callers see the same order for a hit and a miss.
        QCOMPARE(second.calls, 0);
        QTRY_COMPARE(second.calls, 1);
        QVERIFY(!second.completedInsideLoad);
        QVERIFY(second.last.fromMemoryCache);
        // An unchanged hit count shows that the second request did not reach the server.
        QCOMPARE(server->hits(), hits);
    }

    void oneDownloadServesManySizes()
    {
        auto loader = makeLoader();
        const int before = server->hits();
        std::vector<Probe> probes(5);
        // All five requests start before the event loop turns, so the later four find the first
        // still under way and share its download. Each is then scaled to its own size, from 8 to
        // 12.
        for (int i = 0; i < 5; ++i)
            probes[size_t(i)].start(*loader, ImageRequest::remote(server->url(QStringLiteral("/img/3")), QSize(8 + i, 8 + i)));
        for (auto &p : probes)
            QTRY_COMPARE(p.calls, 1);
        for (int i = 0; i < 5; ++i)
            QCOMPARE(probes[size_t(i)].last.image.width(), 8 + i);
        QCOMPARE(server->hits() - before, 1);
        QCOMPARE(loader->pendingCount(), 0);
    }

    void cancelCompletesOnceBeforeReturning()
    {
        auto loader = makeLoader();
        Probe p;
        const auto ticket = p.start(*loader, ImageRequest::remote(server->url(QStringLiteral("/slow/4")), QSize(10, 10)));
        // Long enough for the request to leave, and far short of the 1.5 s the server takes to
        // answer.
        QTest::qWait(50);
        QCOMPARE(p.calls, 0);
        loader->cancel(ticket);
        // Checked without waiting: cancel() itself runs the completion before it returns.
        QCOMPARE(p.calls, 1);
        QCOMPARE(p.last.status, ImageResult::Status::Cancelled);
        // The ticket is spent by now, so cancelling it again must not complete the request a
        // second time.
        loader->cancel(ticket);
        // 50 + 1800 ms is past the server's 1500, so a late answer would have shown up as a second
        // call.
        QTest::qWait(1800);
        QCOMPARE(p.calls, 1);
        QCOMPARE(loader->pendingCount(), 0);
    }

    void cancelWhileDecodingCompletesOnce()
    {
        auto loader = makeLoader();
        Probe p;
        const auto ticket = p.start(*loader, ImageRequest::remote(server->url(QStringLiteral("/big/5")), QSize(300, 300)));
        // Cancel as soon as the bytes are in, i.e. once decoding is under way or done.
        QTRY_VERIFY_WITH_TIMEOUT(server->hits() > 0, 5000);
        QTest::qWait(5);
        loader->cancel(ticket);
        QTest::qWait(300);
        QCOMPARE(p.calls, 1);
    }

    void ownerDeathCompletesOnce()
    {
        auto loader = makeLoader();
        Probe p;
        auto *owner = new QObject;
        p.start(*loader, ImageRequest::remote(server->url(QStringLiteral("/slow/6")), QSize(10, 10)), owner);
        QTest::qWait(20);
        delete owner;
        // The completion runs while the owner is being deleted, without an event loop turn. Its
        // status tells this end apart from a cancel.
        QCOMPARE(p.calls, 1);
        QCOMPARE(p.last.status, ImageResult::Status::OwnerGone);
        QTest::qWait(1800);
        QCOMPARE(p.calls, 1);
    }

    // Each failure completes once, after load() returned, with its reason in the chosen language.
    void failuresCompleteOnceAndLater_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<Languages>("language");
        QTest::addColumn<QString>("error");
        const auto en = Languages::en;
        const QString address = QStringLiteral("This picture address cannot be loaded.");
        QTest::newRow("http 404") << "/status/404" << en << "The server answered 404.";
        QTest::newRow("http 500") << "/status/500" << en << "The server answered 500.";
        QTest::newRow("not a picture") << "/notimage" << en << "The picture could not be read.";
        QTest::newRow("ftp") << "ftp://127.0.0.1/a.png" << en << address;
        // A file address is refused when it comes as a remote one; pickedFile() is the way to load
        // a local file.
        QTest::newRow("file not picked by the user") << "file:///etc/hostname" << en << address;
        QTest::newRow("script") << "javascript:alert(1)" << en << address;
        QTest::newRow("data") << "data:image/png;base64,AAAA" << en << address;
        QTest::newRow("empty") << "" << en << address;
        QTest::newRow("closed port") << "http://127.0.0.1:1/x.png" << en << "The picture server could not be reached.";
        QTest::newRow("closed port, Chinese") << "http://127.0.0.1:1/x.png" << Languages::zhHans << "无法连接图片服务器。";
        QTest::newRow("http 404, Chinese") << "/status/404" << Languages::zhHans << "服务器返回了 404。";
        QTest::newRow("not a picture, Chinese") << "/notimage" << Languages::zhHans << "无法读取这张图片。";
        QTest::newRow("script, Chinese") << "javascript:alert(1)" << Languages::zhHans << "无法加载这个图片地址。";
    }
    void failuresCompleteOnceAndLater()
    {
        QFETCH(QString, address);
        QFETCH(Languages, language);
        QFETCH(QString, error);
        // Set before the load so that the failure text comes out in this row's language.
        LanguageSettings::shared().setSelectedLanguage(language);
        auto loader = makeLoader();
        // Rows that begin with a slash are routes of the test server, whose address is known only
        // at run time. The others are used as written, and the empty one becomes an empty QUrl.
        const QUrl url = address.startsWith(QLatin1Char('/')) ? server->url(address) : QUrl(address);
        Probe p;
        p.start(*loader, ImageRequest::remote(url, QSize(10, 10)));
        // Even an address refused without network traffic reports later, not from inside load().
        QCOMPARE(p.calls, 0);
        QTRY_COMPARE(p.calls, 1);
        QCOMPARE(p.last.status, ImageResult::Status::Failed);
        QCOMPARE(p.last.error, error);
        QVERIFY(p.last.image.isNull());
        QTest::qWait(20);
        QCOMPARE(p.calls, 1);
        LanguageSettings::shared().setSelectedLanguage(Languages::en);
    }

    void pickedLocalFileLoads()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("picked.png"));
        QImage source(40, 20, QImage::Format_ARGB32);
        source.fill(Qt::red);
        QVERIFY(source.save(path));
        auto loader = makeLoader();
        Probe p;
        // No size is given, so the picture keeps its own 40×20 pixels.
        p.start(*loader, ImageRequest::pickedFile(path));
        QTRY_COMPARE(p.calls, 1);
        QVERIFY2(p.last.ok(), qPrintable(p.last.error));
        QCOMPARE(p.last.image.size(), QSize(40, 20));
        QCOMPARE(p.last.image.pixelColor(3, 3), QColor(Qt::red));

        Probe missing;
        // A file that has gone by the time it is loaded ends as an ordinary failure, through the
        // same completion.
        missing.start(*loader, ImageRequest::pickedFile(dir.filePath(QStringLiteral("gone.png"))));
        QTRY_COMPARE(missing.calls, 1);
        QCOMPARE(missing.last.status, ImageResult::Status::Failed);
    }

    void diskCacheServesAfterRestartWithoutServer()
    {
        ImageTestServer own;
        const QUrl url = own.url(QStringLiteral("/img/77"));
        const QString dir = cacheDir.path() + QStringLiteral("/disk-restart");
        {
            // The inner block destroys the first loader before the second opens the same
            // directory, as a restart would.
            ImageLoader first(dir, 1024 * 1024);
            Probe p;
            p.start(first, ImageRequest::remote(url, QSize(16, 16)));
            QTRY_COMPARE(p.calls, 1);
            QVERIFY(p.last.ok());
        }
        // With the server stopped and the new loader's memory empty, the disk is the one place
        // left to serve the picture from.
        own.stop();
        ImageLoader second(dir, 1024 * 1024);
        Probe p;
        p.start(second, ImageRequest::remote(url, QSize(16, 16)));
        QTRY_COMPARE(p.calls, 1);
        QVERIFY2(p.last.ok(), qPrintable(p.last.error));
        QVERIFY(!p.last.fromMemoryCache);
    }

    void memoryCacheStaysUnderItsCap()
    {
        // At 4 bytes a pixel a picture takes 64 × 64 × 4 = 16 KiB, so two fit in 40 KiB and a
        // third would need 48.
        const qint64 cap = 40 * 1024; // room for two or three 64×64 pictures
        auto loader = makeLoader(cap);
        std::vector<Probe> probes(30);
        qint64 worst = 0;
        for (int i = 0; i < 30; ++i)
            probes[size_t(i)].start(*loader, ImageRequest::remote(server->url(QStringLiteral("/img/%1").arg(100 + i))));
        QElapsedTimer t;
        t.start();
        // The cost is sampled about every millisecond while pictures arrive, because a brief
        // overshoot would not show at the end. The time limit keeps a stuck request from hanging
        // the test.
        while (loader->pendingCount() > 0 && t.elapsed() < 10000) {
            worst = qMax(worst, loader->memoryCacheCost());
            QTest::qWait(1);
        }
        QCOMPARE(loader->pendingCount(), 0);
        for (auto &p : probes) {
            QCOMPARE(p.calls, 1);
            QVERIFY(p.last.ok());
        }
        // Guards the check below it: a cache that held nothing would stay under the cap as well.
        QVERIFY(worst > 0);
        QVERIFY2(worst <= cap, qPrintable(QString::number(worst)));
        QVERIFY(loader->memoryCacheCost() <= cap);
    }

    void destroyingTheLoaderCompletesEveryRequest()
    {
        auto loader = makeLoader();
        std::vector<Probe> probes(8);
        for (int i = 0; i < 8; ++i)
            probes[size_t(i)].start(*loader, ImageRequest::remote(server->url(QStringLiteral("/img/%1").arg(200 + i))));
        // The event loop has not turned since the loads, so all eight requests are still open, and
        // the destructor has to complete them as cancelled before it returns.
        loader.reset();
        for (auto &p : probes) {
            QCOMPARE(p.calls, 1);
            QCOMPARE(p.last.status, ImageResult::Status::Cancelled);
        }
        // Gives stray network or decoding events time to arrive; none may reach a probe again.
        QTest::qWait(100);
        for (auto &p : probes)
            QCOMPARE(p.calls, 1);
    }
};

QTEST_MAIN(tst_ImageLoader)
#include "tst_ImageLoader.moc"
