/*
 * Runs the face check on fixture pictures, directly through FaceDetectionManager and as the full
 * job of reading, checking and encoding in PictureFaceCheck. A message handler installed for the
 * whole run collects the lines of the check's log category, so tests can compare what was logged
 * as well as what was returned. init empties that list before each test or data row, and a test
 * empties it again when it wants the lines of one call alone.
 */
#include "platform/FaceDetectionManager.h"
#include "platform/PictureFaceCheck.h"
#include "platform/PictureReader.h"

#include "PictureFixtures.h"

#include <QFutureWatcher>
#include <QMutex>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Guards logLines, since checkJob makes the check log from a worker thread while the test runs on
// the main one.
QMutex logMutex;
QStringList logLines;
QtMessageHandler previousHandler = nullptr;

// Keeps the face check's own messages whatever their level. Warnings and worse also go on to the
// handler that was there before, so real problems stay visible; info and debug lines end here.
void keepLine(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // The category pointer may be null, so an empty string takes its place in the comparison.
    if (QLatin1String(context.category ? context.category : "") == QLatin1String("tovix.facecheck")) {
        QMutexLocker lock(&logMutex);
        logLines << message;
    }
    if (previousHandler && type != QtInfoMsg && type != QtDebugMsg)
        previousHandler(type, context, message);
}

QStringList takeLog()
{
    QMutexLocker lock(&logMutex);
    // Returns the lines and leaves an empty list in one step under the lock, so no message is lost
    // or reported twice.
    return std::exchange(logLines, {});
}

} // namespace

// The local face check with the real cascade, on real photographs.
class tst_FaceCheck : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

private Q_SLOTS:
    void initTestCase() { previousHandler = qInstallMessageHandler(keepLine); }
    void init() { takeLog(); }

    void countsFaces_data()
    {
        QTest::addColumn<QImage>("image");
        QTest::addColumn<int>("faces");
        QTest::addColumn<QString>("line");
        QTest::newRow("portrait") << QImage(PictureFixtures::facePath()) << 1 << "检测到 1 张人脸";
        QTest::newRow("three people") << PictureFixtures::faces(3) << 3 << "检测到 3 张人脸";
        QTest::newRow("coffee cup") << QImage(PictureFixtures::noFacePath()) << 0 << "未检测到人脸";
        QTest::newRow("grey portrait") << QImage(PictureFixtures::facePath()).convertToFormat(QImage::Format_Grayscale8)
                                       << 1 << "检测到 1 张人脸";
        // Looked at smaller than 1024 px, found all the same.
        QTest::newRow("12 MP photo") << PictureFixtures::largePhoto(4000, 3000) << 1 << "检测到 1 张人脸";
        // The detector finds upright faces only: the portrait that gives 1 above gives 0 when
        // turned by 90 degrees.
        QTest::newRow("lying on its side")
            << QImage(PictureFixtures::facePath()).transformed(QTransform().rotate(90)) << 0 << "未检测到人脸";
    }
    void countsFaces()
    {
        QFETCH(QImage, image);
        QFETCH(int, faces);
        QFETCH(QString, line);
        const FaceDetectionManager::Detection detection = FaceDetectionManager::shared().countFaces(image);
        QVERIFY(!detection.error);
        QCOMPARE(detection.faces, faces);
        // Drops anything logged by countFaces, so the comparison below sees exactly the one line
        // that detectFaces writes.
        takeLog();
        QCOMPARE(FaceDetectionManager::shared().detectFaces(image), faces > 0);
        QCOMPARE(takeLog(), QStringList{line});
    }

    void nullImageSaysNothing()
    {
        // A null image gives false without a log line, unlike a picture without a face, which is
        // reported as such.
        QVERIFY(!FaceDetectionManager::shared().detectFaces(QImage()));
        QVERIFY(takeLog().isEmpty());
    }

    void missingCascadeIsARunError()
    {
        // The path names a file that was not created. Through detectFaces the failure looks like
        // "no face", so only the log line tells the two apart.
        const FaceDetectionManager broken(m_dir.filePath(QStringLiteral("none.xml")));
        QVERIFY(!broken.detectFaces(QImage(PictureFixtures::facePath())));
        const QStringList lines = takeLog();
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().startsWith(QStringLiteral("人脸检测错误: ")), qPrintable(lines.first()));

        // This file exists and is well-formed but holds no cascade, so being able to open it must
        // not count as success.
        QVERIFY(PictureFixtures::write(m_dir.filePath(QStringLiteral("junk.xml")), "<opencv_storage></opencv_storage>"));
        const FaceDetectionManager junk(m_dir.filePath(QStringLiteral("junk.xml")));
        QVERIFY(junk.countFaces(QImage(PictureFixtures::facePath())).error);
    }

    // Reading, checking and encoding, on a worker thread.
    void checkJob_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("face");
        QTest::addColumn<QSize>("size");
        const QString rotated = m_dir.filePath(QStringLiteral("rotated.jpg"));
        PictureFixtures::write(rotated, PictureFixtures::rotatedFaceJpeg());
        QTest::newRow("JPEG with a face") << PictureFixtures::facePath() << true << QSize(512, 512);
        QTest::newRow("HEIC with a face") << PictureFixtures::heicPath() << true << QSize(512, 512);
        // The expected size is that of the picture after turning, so the tag has to be applied
        // before the face is looked for.
        QTest::newRow("turned by its EXIF tag") << rotated << true << PictureFixtures::rotatedFaceSize();
        QTest::newRow("no face") << PictureFixtures::noFacePath() << false << QSize(480, 320);
    }
    void checkJob()
    {
        QFETCH(QString, file);
        QFETCH(bool, face);
        QFETCH(QSize, size);
        QFuture<CheckedPicture> future = PictureFaceCheck::start(file);
        QFutureWatcher<CheckedPicture> watcher;
        // The spy is connected before the watcher gets the future; a job that finishes quickly
        // could otherwise signal before anyone listens.
        QSignalSpy finished(&watcher, &QFutureWatcher<CheckedPicture>::finished);
        watcher.setFuture(future);
        QVERIFY(finished.wait(20000));
        const CheckedPicture result = future.result();
        QVERIFY2(result.loaded(), qPrintable(result.loadError));
        QCOMPARE(result.hasFace, face);
        QCOMPARE(result.size, size);
        // Encoding happens only for a picture with a face; without one the JPEG stays empty.
        QCOMPARE(result.jpeg.isEmpty(), !face);
        if (face) {
            // The whole picture goes up, upright, as JPEG.
            QVERIFY(result.jpeg.startsWith("\xff\xd8"));
            QCOMPARE(QImage::fromData(result.jpeg).size(), size);
        }
    }

    void unreadableFileIsALoadFailure()
    {
        QVERIFY(PictureFixtures::write(m_dir.filePath(QStringLiteral("text.jpg")), "not a picture"));
        // run does the work on the calling thread with the manager it is given, so the result is
        // ready without a watcher.
        const CheckedPicture result = PictureFaceCheck::run(m_dir.filePath(QStringLiteral("text.jpg")),
                                                            FaceDetectionManager::shared());
        QVERIFY(!result.loaded());
        QVERIFY(!result.hasFace && result.jpeg.isEmpty());
        QVERIFY(takeLog().isEmpty()); // nothing was looked at
    }

    void transparencyTurnsWhite()
    {
        QImage face = QImage(PictureFixtures::facePath()).convertToFormat(QImage::Format_ARGB32);
        // Clears a 40×40 corner, well around the pixel (10, 10) that is read back below.
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x)
                face.setPixelColor(x, y, Qt::transparent);
        const QString file = m_dir.filePath(QStringLiteral("cut-out.png"));
        QVERIFY(face.save(file));
        const CheckedPicture result = PictureFaceCheck::run(file, FaceDetectionManager::shared());
        QVERIFY(result.hasFace);
        // JPEG has no transparency, so the corner must be laid on white first. The limit is 240
        // and not 255 because the compression is lossy.
        QVERIFY(QImage::fromData(result.jpeg).pixelColor(10, 10).lightness() > 240);
    }
};

// QImage works without a GUI application, so these tests need no display.
QTEST_GUILESS_MAIN(tst_FaceCheck)
#include "tst_FaceCheck.moc"
