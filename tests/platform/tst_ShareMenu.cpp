#include "platform/ImageSaver.h"
#include "platform/ShareMenu.h"
#include "language/LanguageSettings.h"
#include "language/Localized.h"
#include "../AppBasic/TestSettingsHome.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QTest>

class tst_ShareMenu : public QObject
{
    Q_OBJECT

    static QStringList ids(const ShareItem &item)
    {
        QStringList out;
        for (const auto &s : shareServices(item))
            out << s.id;
        return out;
    }
    static ShareService service(const ShareItem &item, const QString &id)
    {
        for (const auto &s : shareServices(item))
            if (s.id == id)
                return s;
        return {};
    }

private Q_SLOTS:
    void initTestCase() { useTemporarySettingsHome(); }
    void cleanupTestCase() { LanguageSettings::shared().setSelectedLanguage(Languages::en); }

    void servicesFitTheItem()
    {
        QImage image(4, 4, QImage::Format_ARGB32);
        image.fill(Qt::blue);
        QCOMPARE(ids(ShareItem::ofImage(image)), (QStringList{"copyImage", "save", "openWithDefaultApplication"}));
        QCOMPARE(ids(ShareItem::ofText(QStringLiteral("hi"))), (QStringList{"copyText"}));
        QCOMPARE(ids(ShareItem::ofLink(QUrl(QStringLiteral("https://x.example/a")))), (QStringList{"copyLink"}));
        ShareItem all = ShareItem::ofImage(image);
        all.link = QUrl(QStringLiteral("https://x.example/a"));
        QCOMPARE(ids(all), (QStringList{"copyImage", "copyLink", "save", "openWithDefaultApplication"}));
        QVERIFY(ids(ShareItem()).isEmpty());
    }

    void copyPutsExactlyTheItemOnTheClipboard()
    {
        QImage image(5, 3, QImage::Format_ARGB32);
        image.fill(Qt::green);
        service(ShareItem::ofImage(image), QStringLiteral("copyImage")).perform(ShareItem::ofImage(image), nullptr);
        QCOMPARE(QGuiApplication::clipboard()->image().size(), QSize(5, 3));
        QCOMPARE(QGuiApplication::clipboard()->image().pixelColor(1, 1), QColor(Qt::green));

        service(ShareItem::ofText(QStringLiteral("贴纸")), QStringLiteral("copyText"))
            .perform(ShareItem::ofText(QStringLiteral("贴纸")), nullptr);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("贴纸"));

        const QUrl link(QStringLiteral("https://x.example/p?q=1"));
        service(ShareItem::ofLink(link), QStringLiteral("copyLink")).perform(ShareItem::ofLink(link), nullptr);
        QCOMPARE(QGuiApplication::clipboard()->mimeData()->urls(), QList<QUrl>{link});
        QCOMPARE(QGuiApplication::clipboard()->text(), link.toString());
    }

    void openWritesAPrivateFileAndOpensIt()
    {
        QList<QUrl> opened;
        setShareOpenerForTesting([&](const QUrl &u) {
            opened << u;
            return true;
        });
        QImage image(6, 6, QImage::Format_ARGB32);
        image.fill(Qt::red);
        const ShareItem item = ShareItem::ofImage(image, QStringLiteral("../evil/name"));
        service(item, QStringLiteral("openWithDefaultApplication")).perform(item, nullptr);
        QCOMPARE(opened.size(), 1);
        const QFileInfo file(opened.first().toLocalFile());
        QVERIFY(file.exists());
        QCOMPARE(file.fileName(), QStringLiteral("evilname.png"));
        QCOMPARE(file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
        QCOMPARE(QImage(file.filePath()).size(), QSize(6, 6));
        setShareOpenerForTesting({});
    }

    void saveGoesThroughTheSaver()
    {
        int dialogs = 0;
        ImageSaver::setSaveDialogHook([&](const SaveDialogRequest &r) {
            ++dialogs;
            return r.proposedName == QStringLiteral("named") ? QString() : QStringLiteral("unexpected");
        });
        QImage image(2, 2, QImage::Format_ARGB32);
        image.fill(Qt::red);
        const ShareItem item = ShareItem::ofImage(image, QStringLiteral("named"));
        service(item, QStringLiteral("save")).perform(item, nullptr);
        QCOMPARE(dialogs, 1);
        ImageSaver::setSaveDialogHook({});
    }

    void menuListsTheServicesInOrder()
    {
        QImage image(2, 2, QImage::Format_ARGB32);
        image.fill(Qt::red);
        QMenu menu;
        fillShareMenu(&menu, ShareItem::ofImage(image));
        QStringList names;
        for (QAction *a : menu.actions())
            names << a->objectName();
        QCOMPARE(names, (QStringList{"copyImage", "save", "openWithDefaultApplication"}));
    }

    // The entries speak the chosen language, from the application's tables.
    void titlesFollowTheLanguage_data()
    {
        QTest::addColumn<Languages>("language");
        QTest::addColumn<QStringList>("imageTitles");
        QTest::addColumn<QStringList>("otherTitles");
        QTest::newRow("en") << Languages::en
                            << QStringList{"Copy Image", "Copy Link", "Save…", "Open with Default Application"}
                            << QStringList{"Copy Text"};
        QTest::newRow("zh-Hans") << Languages::zhHans << QStringList{"复制图片", "复制链接", "保存…", "用默认应用打开"}
                                 << QStringList{"复制文本"};
    }
    void titlesFollowTheLanguage()
    {
        QFETCH(Languages, language);
        QFETCH(QStringList, imageTitles);
        QFETCH(QStringList, otherTitles);
        LanguageSettings::shared().setSelectedLanguage(language);
        const QHash<QString, QString> keys{{"copyImage", "share_copy_image"},
                                           {"copyLink", "share_copy_link"},
                                           {"copyText", "share_copy_text"},
                                           {"save", "share_save"},
                                           {"openWithDefaultApplication", "share_open_with_default_app"}};
        QImage image(2, 2, QImage::Format_ARGB32);
        image.fill(Qt::red);
        ShareItem item = ShareItem::ofImage(image);
        item.link = QUrl(QStringLiteral("https://x.example/a"));
        QMenu menu;
        fillShareMenu(&menu, item);
        QStringList shown;
        for (QAction *a : menu.actions()) {
            shown << a->text();
            QCOMPARE(a->text(), localized(keys.value(a->objectName())));
        }
        QCOMPARE(shown, imageTitles);
        QStringList text;
        for (const ShareService &s : shareServices(ShareItem::ofText(QStringLiteral("hi"))))
            text << s.title;
        QCOMPARE(text, otherTitles);
    }
};

QTEST_MAIN(tst_ShareMenu)
#include "tst_ShareMenu.moc"
