/*
 * Checks how pictures are saved: the proposed file name, the dialog's request and texts, the
 * format written and the outcome reported. A hook set before each test takes the place of the file
 * dialog: it counts calls, keeps the request and returns the path held in the answer member, so a
 * test sets that member before it calls save(). An empty answer means the dialog was cancelled.
 * save() asks the hook before it returns, but the writing ends later on a worker, so tests that
 * read the file first wait for the completion callback.
 */
#include "platform/ImageSaver.h"
#include "language/LanguageSettings.h"
#include "language/Localized.h"
#include "../AppBasic/TestSettingsHome.h"

#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>

class tst_ImageSaver : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;
    int dialogs = 0;
    // Not cleared by init(): it keeps the last request until the next dialog, so read it only
    // after a save() that opens one.
    SaveDialogRequest lastRequest;
    // Also outlives a test, as init() resets the counter alone. A test that opens a dialog must
    // set or clear it first.
    QString answer;

    // Columns 0 to 3 are opaque red and columns 4 to 7 fully transparent, so one pixel from each
    // half tells how alpha was treated.
    QImage halfTransparent() const
    {
        QImage image(8, 4, QImage::Format_ARGB32);
        // A new QImage holds undefined pixels; without the fill the right half would be random.
        image.fill(Qt::transparent);
        for (int x = 0; x < 4; ++x)
            for (int y = 0; y < 4; ++y)
                image.setPixelColor(x, y, Qt::red);
        return image;
    }

private Q_SLOTS:
    void init()
    {
        dialogs = 0;
        // Set again before each test function and data row. The lambda holds this object's
        // address, which is why cleanupTestCase() takes the hook away at the end.
        ImageSaver::setSaveDialogHook([this](const SaveDialogRequest &request) {
            ++dialogs;
            lastRequest = request;
            return answer;
        });
    }
    // Runs once, ahead of the first init(), so the settings home is in place before a test selects
    // a language.
    void initTestCase() { useTemporarySettingsHome(); }
    void cleanupTestCase()
    {
        ImageSaver::setSaveDialogHook({});
        LanguageSettings::shared().setSelectedLanguage(Languages::en);
    }

    void sanitizedNames_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::newRow("plain id") << "task-42" << "task-42";
        // Leading dots must be judged with the separators gone: "../../etc/passwd" becomes
        // "....etcpasswd", then "etcpasswd". Stripping dots first would leave "..etcpasswd".
        QTest::newRow("separators") << "../../etc/passwd" << "etcpasswd";
        QTest::newRow("backslash and colon") << "a\\b:c" << "abc";
        QTest::newRow("leading dots") << "...hidden" << "hidden";
        QTest::newRow("control characters") << QStringLiteral("a\nb\tc\u0007d") << "abcd";
        // U+202E makes the text after it display right to left: this name would look like
        // "evilexe.png" while ending in .exe.
        QTest::newRow("bidi override") << QStringLiteral("evil\u202Egnp.exe") << "evilgnp.exe";
        // Nothing is left once the dots are gone, so the default name steps in, as it does for an
        // empty name.
        QTest::newRow("only dots") << ".." << "Velnoria Snapshot";
        QTest::newRow("empty") << "" << "Velnoria Snapshot";
        QTest::newRow("chinese kept") << QStringLiteral("我的 贴纸") << QStringLiteral("我的 贴纸");
        QTest::newRow("long") << QString(300, QLatin1Char('x')) << QString(120, QLatin1Char('x'));
    }
    void sanitizedNames()
    {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(ImageSaver::sanitizedFileName(in), out);
    }

    void nothingToSave()
    {
        QList<QPair<bool, int>> outcomes;
        ImageSaver::save(QStringLiteral("x"), QImage(), std::nullopt, [&](bool s, int stage) { outcomes.append({s, stage}); });
        // Compared without waiting: with nothing to write, the completion has to come before
        // save() returns.
        QCOMPARE(outcomes, (QList<QPair<bool, int>>{{false, 0}}));
        // Data alone: no dialog, no completion.
        ImageSaver::save(QStringLiteral("x"), QImage(), QByteArray("png"), [&](bool s, int stage) { outcomes.append({s, stage}); });
        QCOMPARE(outcomes.size(), 1);
        QCOMPARE(dialogs, 0);
    }

    void dialogRequest()
    {
        answer.clear();
        ImageSaver::save(std::nullopt, halfTransparent());
        QCOMPARE(dialogs, 1);
        QCOMPARE(lastRequest.title, localized(QStringLiteral("save_image_title")));
        QCOMPARE(lastRequest.proposedName, QStringLiteral("Velnoria Snapshot"));
        QCOMPARE(lastRequest.suffixes, (QStringList{"png", "jpg", "jpeg"}));
        ImageSaver::save(QStringLiteral("../id/7"), halfTransparent());
        // The slashes go first, giving "..id7", and then the leading dots.
        QCOMPARE(lastRequest.proposedName, QStringLiteral("id7"));
    }

    // The dialog's texts and the reasons a write fails speak the chosen language.
    void textsFollowTheLanguage_data()
    {
        QTest::addColumn<Languages>("language");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("filters");
        QTest::addColumn<QString>("gifError");
        QTest::newRow("en") << Languages::en << "Save Image"
                            << QStringList{"PNG image (*.png)", "JPEG image (*.jpg *.jpeg)"}
                            << "Files of type .gif cannot be written; choose .png or .jpg.";
        QTest::newRow("zh-Hans") << Languages::zhHans << "保存图片"
                                 << QStringList{"PNG 图片 (*.png)", "JPEG 图片 (*.jpg *.jpeg)"}
                                 << "无法写入 .gif 类型的文件，请选择 .png 或 .jpg。";
    }
    void textsFollowTheLanguage()
    {
        QFETCH(Languages, language);
        QFETCH(QString, title);
        QFETCH(QStringList, filters);
        QFETCH(QString, gifError);
        LanguageSettings::shared().setSelectedLanguage(language);
        answer.clear();
        ImageSaver::save(std::nullopt, halfTransparent());
        QCOMPARE(lastRequest.title, title);
        // The literal above pins the wording; this ties it to the key, so text and table cannot
        // drift apart.
        QCOMPARE(lastRequest.title, localized(QStringLiteral("save_image_title")));
        QCOMPARE(ImageSaver::nameFilters(), filters);
        QString error;
        QVERIFY(!ImageSaver::writeImage(halfTransparent(), dir.filePath(QStringLiteral("x.gif")), &error));
        QCOMPARE(error, gifError);
        QCOMPARE(error, localized(QStringLiteral("save_error_file_type")).arg(QStringLiteral("gif")));
        QVERIFY(!ImageSaver::writeImage(QImage(), dir.filePath(QStringLiteral("x.png")), &error));
        QCOMPARE(error, localized(QStringLiteral("save_error_no_picture")));
        // If localized() handed back the bare key, the comparison above would still pass; this one
        // would not.
        QVERIFY(error != QStringLiteral("save_error_no_picture"));
        // The language is shared by the whole process, and later tests expect English. A failed
        // check returns before this line, so cleanupTestCase() sets it too.
        LanguageSettings::shared().setSelectedLanguage(Languages::en);
    }

    // Stage 2 is a dialog left without a path; stage 3 is reached once there is a path, whether
    // the write works or not. Stage 0 belongs to nothingToSave().
    void outcomes_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<int>("stage");
        QTest::addColumn<QByteArray>("format");
        QTest::newRow("cancelled") << QString() << false << 2 << QByteArray();
        QTest::newRow("png") << "a.png" << true << 3 << QByteArray("png");
        QTest::newRow("jpg is jpeg") << "b.jpg" << true << 3 << QByteArray("jpeg");
        QTest::newRow("jpeg") << "c.JPEG" << true << 3 << QByteArray("jpeg");
        QTest::newRow("no suffix becomes png") << "d" << true << 3 << QByteArray("png");
        QTest::newRow("unwritable type") << "e.gif" << false << 3 << QByteArray();
        QTest::newRow("missing folder") << "missing/folder/f.png" << false << 3 << QByteArray();
    }
    void outcomes()
    {
        QFETCH(QString, path);
        QFETCH(bool, saved);
        QFETCH(int, stage);
        QFETCH(QByteArray, format);
        // An empty path must stay empty to mean cancelled; dir.filePath() would turn it into the
        // folder's own path.
        answer = path.isEmpty() ? QString() : dir.filePath(path);
        QList<QPair<bool, int>> got;
        // Has to come before save(). It also demands the warning: QtTest fails the row if the
        // announced message never arrives.
        if (!saved && stage == 3)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Error writing image to disk: .+")));
        ImageSaver::save(QStringLiteral("n"), halfTransparent(), std::nullopt, [&](bool s, int st) { got.append({s, st}); });
        QTRY_COMPARE(got, (QList<QPair<bool, int>>{{saved, stage}})); // written on a worker
        // Leaves time for a wrongly repeated completion to arrive before the count is checked.
        QTest::qWait(20);
        QCOMPARE(got.size(), 1);
        if (!format.isEmpty()) {
            // The hook's answer stays as given, so for "d" the file to look for is "d.png".
            QString written = answer;
            if (QFileInfo(written).suffix().isEmpty())
                written += QStringLiteral(".png");
            QImageReader reader(written);
            QCOMPARE(reader.format(), format);
            QCOMPARE(reader.read().size(), QSize(8, 4));
        } else if (!answer.isEmpty()) {
            // A failed write must leave no file behind. The cancelled row has no path to check.
            QVERIFY(!QFile::exists(answer));
        }
    }

    void transparentJpegIsFlattenedOnWhite()
    {
        answer = dir.filePath(QStringLiteral("sticker.jpg"));
        bool done = false;
        ImageSaver::save(QStringLiteral("sticker"), halfTransparent(), std::nullopt, [&](bool, int) { done = true; });
        QTRY_VERIFY(done);
        const QImage back(answer);
        QVERIFY(!back.isNull());
        QVERIFY(!back.hasAlphaChannel());
        // Transparent pixels here are black with alpha 0, so merely dropping the alpha would give
        // black. The margin of 245 allows for JPEG loss.
        const QColor transparentPart = back.pixelColor(6, 2);
        QVERIFY2(transparentPart.red() > 245 && transparentPart.green() > 245 && transparentPart.blue() > 245,
                 qPrintable(transparentPart.name()));
        const QColor redPart = back.pixelColor(1, 2);
        QVERIFY(redPart.red() > 200 && redPart.green() < 60);

        // PNG keeps the transparency.
        answer = dir.filePath(QStringLiteral("sticker.png"));
        // Without the reset the wait below would pass at once on the first save's result and the
        // PNG might be read too early.
        done = false;
        ImageSaver::save(QStringLiteral("sticker"), halfTransparent(), std::nullopt, [&](bool, int) { done = true; });
        QTRY_VERIFY(done);
        QCOMPARE(QImage(answer).pixelColor(6, 2).alpha(), 0);
    }

    void replacesAnExistingFile()
    {
        answer = dir.filePath(QStringLiteral("again.png"));
        QFile f(answer);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("old");
        // Closing flushes the old bytes to disk, so save() meets a complete file that is not a
        // picture.
        f.close();
        bool saved = false;
        ImageSaver::save(QStringLiteral("again"), halfTransparent(), std::nullopt, [&](bool s, int) { saved = s; });
        QTRY_VERIFY(saved);
        QCOMPARE(QImageReader(answer).format(), QByteArray("png"));
    }
};

QTEST_MAIN(tst_ImageSaver)
#include "tst_ImageSaver.moc"
