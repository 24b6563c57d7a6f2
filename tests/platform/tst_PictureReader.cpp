/*
 * Checks that HEIC and JPEG files are decoded upright, in the right colours and size, that
 * unreadable input gives an error text, and which file types the picker offers and accepts.
 * Pictures come from PictureFixtures, and files made here go into one temporary folder shared by
 * the tests. Reading tests pass a file or its bytes to PictureReader and compare the result with a
 * reference picture. Picker tests turn option bits into types, MIME types and name patterns, and
 * pass URLs to resultFor() without opening a dialog.
 */
#include "platform/MediaPicker.h"
#include "platform/MediaTypeOptions.h"
#include "platform/PictureReader.h"

#include "PictureFixtures.h"

#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>

using ContentType = MediaTypeOptions::ContentType;
// Test table cells are stored by meta type, so the list needs one to be used as a column.
Q_DECLARE_METATYPE(QList<ContentType>)

namespace {

// The mean lightness difference of two pictures, sampled on a 16 × 16 grid.
int meanDifference(const QImage &a, const QImage &b)
{
    // scaled() ignores the aspect ratio by default, so both pictures become exactly 16 × 16 and
    // can be compared whatever their sizes.
    const QImage x = a.scaled(16, 16), y = b.scaled(16, 16);
    int sum = 0;
    for (int i = 0; i < 16; ++i)
        for (int j = 0; j < 16; ++j)
            sum += qAbs(x.pixelColor(i, j).lightness() - y.pixelColor(i, j).lightness());
    // Integer division rounds down: a sum of 3071 over the 256 samples gives 11 and still passes a
    // limit of "< 12".
    return sum / 256;
}

} // namespace

// Reading the user's pictures, and the picker's offered types.
class tst_PictureReader : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

private Q_SLOTS:
    void heicDecodesThroughLibheif()
    {
        QFile file(PictureFixtures::heicPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // Twelve bytes are enough to decide: a four-byte box length, "ftyp" and the four-byte
        // brand.
        QVERIFY(PictureReader::isHeif(bytes.left(12)));
        QVERIFY(!PictureReader::isHeif(PictureFixtures::jpeg(QImage(PictureFixtures::facePath())).left(12)));

        const PictureReader::Result read = PictureReader::readFile(PictureFixtures::heicPath());
        QVERIFY2(read.ok(), qPrintable(read.error));
        QCOMPARE(read.image.size(), QSize(512, 512));
        // The colours survive: the HEIC shows what the JPEG it was made from shows.
        const QImage reference(PictureFixtures::facePath());
        const QColor a = read.image.pixelColor(256, 140), b = reference.pixelColor(256, 140);
        // Both pictures went through lossy coding, so each channel may differ by up to 23.
        QVERIFY2(qAbs(a.red() - b.red()) < 24 && qAbs(a.green() - b.green()) < 24 && qAbs(a.blue() - b.blue()) < 24,
                 qPrintable(a.name() + " vs " + b.name()));

        const PictureReader::Result small = PictureReader::readData(bytes, QSize(100, 100));
        QCOMPARE(small.image.size(), QSize(100, 100));
    }

    void exifOrientationIsApplied()
    {
        const QString file = m_dir.filePath(QStringLiteral("rotated.jpg"));
        QVERIFY(PictureFixtures::write(file, PictureFixtures::rotatedFaceJpeg()));
        QImageReader plain(file);
        // Gives the pixels as they lie in the file, without the EXIF turn, to compare with what
        // PictureReader makes of them.
        plain.setAutoTransform(false);
        const QImage stored = plain.read();
        const PictureReader::Result read = PictureReader::readFile(file);
        QVERIFY(read.ok());
        QCOMPARE(read.image.size(), PictureFixtures::rotatedFaceSize());
        QCOMPARE(stored.size(), PictureFixtures::rotatedFaceSize().transposed());
        // Upright again: the picture matches the original, the stored pixels turned back do not.
        const QImage upright = QImage(PictureFixtures::facePath()).copy(QRect(QPoint(0, 0), PictureFixtures::rotatedFaceSize()));
        QVERIFY(meanDifference(read.image, upright) < 12);
        // A turn in the wrong direction gives the right size too, so the size check alone would
        // miss it. This proves that the lightness measure tells the two directions apart.
        QVERIFY(meanDifference(stored.transformed(QTransform().rotate(-90)), upright) > 30);

        // Scaled decoding turns the box with the picture.
        QFile raw(file);
        QVERIFY(raw.open(QIODevice::ReadOnly));
        // The box applies to the upright picture, where the height limits: 420 rows shrink to 100.
        // Fitting the stored 420 × 512 pixels into the same box would give 82 × 100, which is 100
        // × 82 once turned, and the height check would fail.
        const QImage wide = PictureReader::readData(raw.readAll(), QSize(256, 100)).image;
        QCOMPARE(wide.height(), 100);
        QVERIFY(qAbs(wide.width() - 122) <= 1); // 512 × 100 / 420, rounded either way
    }

    // 50 megapixels in 32-bit colour take 191 MiB, past Qt's own 128 MiB limit.
    void fiftyMegapixelPhotoIsRead()
    {
        QImage photo(8660, 5774, QImage::Format_RGB888);
        photo.fill(QColor(90, 120, 150));
        const QString file = m_dir.filePath(QStringLiteral("large.jpg"));
        QVERIFY(PictureFixtures::write(file, PictureFixtures::jpeg(photo, 10)));
        // Frees about 143 MiB of source pixels before the decoded copy is allocated.
        photo = {};
        const PictureReader::Result read = PictureReader::readFile(file);
        QVERIFY2(read.ok(), qPrintable(read.error));
        QCOMPARE(read.image.size(), QSize(8660, 5774));
        // Qt keeps this limit for the whole process, so other readers get the raised value as
        // well.
        QVERIFY(QImageReader::allocationLimit() >= PictureReader::allocationLimitMiB);
    }

    void failuresSayWhy_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("not a picture") << QByteArray("just some text, not a picture at all");
        // The explicit length is needed because the text starts with zero bytes. The literal is
        // split after \x18 since a hex escape would swallow the following f. 0x18 is 24, so the
        // first box is complete and the file ends right after it.
        QTest::newRow("cut HEIC") << QByteArray("\0\0\0\x18" "ftypheic\0\0\0\0mif1heic", 24);
        QTest::newRow("empty") << QByteArray();
    }
    void failuresSayWhy()
    {
        QFETCH(QByteArray, bytes);
        // The suffix names no picture format, so the content has to decide. Each row overwrites
        // the same file.
        const QString file = m_dir.filePath(QStringLiteral("bad.bin"));
        QVERIFY(PictureFixtures::write(file, bytes));
        const PictureReader::Result read = PictureReader::readFile(file);
        QVERIFY(!read.ok());
        QVERIFY(!read.error.isEmpty());
        QVERIFY(!PictureReader::readFile(m_dir.filePath(QStringLiteral("missing.jpg"))).ok());
    }

    void typeIdentifiers_data()
    {
        QTest::addColumn<int>("raw");
        QTest::addColumn<QList<ContentType>>("types");
        QTest::newRow("livePhotos") << 1 << QList<ContentType>{ContentType::LivePhoto, ContentType::HEIC};
        // Bit 2 has no types of its own; it counts only together with bit 1, as the value 3 in the
        // next row.
        QTest::newRow("only bit 2") << 2 << QList<ContentType>{};
        QTest::newRow("images") << 3 << QList<ContentType>{ContentType::HEIC, ContentType::HEIF, ContentType::Image};
        QTest::newRow("videos") << 4 << QList<ContentType>{ContentType::Audiovisual};
        QTest::newRow("livePhotos and videos")
            << 5 << QList<ContentType>{ContentType::LivePhoto, ContentType::HEIC, ContentType::Audiovisual};
        // 7 contains 3, so the list for images replaces the one for live photos: LivePhoto is
        // absent here but present for 5, where bit 2 is unset.
        QTest::newRow("all") << 7
                             << QList<ContentType>{ContentType::HEIC, ContentType::HEIF, ContentType::Image,
                                                   ContentType::Audiovisual};
    }
    void typeIdentifiers()
    {
        QFETCH(int, raw);
        QFETCH(QList<ContentType>, types);
        QCOMPARE(MediaTypeOptions(raw).typeIdentifiers(), types);
    }

    void imagesOfferPictureFilesOnly()
    {
        // The bits combine as 1 | 4 = 5, the value used in the table above.
        QCOMPARE(MediaTypeOptions::livePhotos() | MediaTypeOptions::videos(), MediaTypeOptions(5));
        QVERIFY(MediaTypeOptions::images().contains(MediaTypeOptions::livePhotos()));
        const QStringList mimes = MediaTypeOptions::images().mimeTypes();
        QVERIFY(mimes.contains("image/heic") && mimes.contains("image/heif") && mimes.contains("image/jpeg"));
        QVERIFY(!mimes.contains("video/*"));
        const QStringList patterns = MediaPicker::namePatterns(MediaTypeOptions::images());
        // The pattern itself is the failure message, so a failed run names the one that is
        // missing.
        for (const char *p : {"*.heic", "*.heif", "*.jpg", "*.png", "*.webp"})
            QVERIFY2(patterns.contains(QLatin1String(p)), p);
        QVERIFY(!patterns.contains("*.mp4"));
        QVERIFY(MediaPicker::namePatterns(MediaTypeOptions::videos()).contains("*.mp4"));
    }

    void pickedFilesMustBeReadableHere()
    {
        const QUrl good = QUrl::fromLocalFile(PictureFixtures::facePath());
        QCOMPARE(MediaPicker::resultFor({good}).urls, QList<QUrl>{good});
        QVERIFY(!MediaPicker::resultFor({good}).error);
        // A web address gives an error even though its name ends in .jpg: picked files have to be
        // local.
        QVERIFY(MediaPicker::resultFor({QUrl("https://example.org/a.jpg")}).error);
        // Nothing writes gone.jpg, so the URL is local and well formed but has no file behind it.
        const auto missing = MediaPicker::resultFor({QUrl::fromLocalFile(m_dir.filePath("gone.jpg"))});
        QVERIFY(missing.error && missing.urls.isEmpty());
        // The message ends with the file's name, so the user can tell which pick failed.
        QVERIFY(missing.error->endsWith(QLatin1String("gone.jpg")));
    }
};

// Needs no window system: QImage and the static picker functions used here work with a plain
// QCoreApplication.
QTEST_GUILESS_MAIN(tst_PictureReader)
#include "tst_PictureReader.moc"
