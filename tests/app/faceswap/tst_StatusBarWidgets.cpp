/*
 * Checks the status bar's two picture slots and submit button, and then the upload panel, against
 * the choice held in GlobalKeys. A test either sets that choice directly or works a slot with a
 * scripted picker, then reads the outcome from the widgets or from GlobalKeys. Most checks follow
 * at once, because the widgets have to react within the setter call; the QTRY forms stand where a
 * picture loads or the slots come and go. Keys, model and bar are built anew for every data row,
 * so no choice carries over.
 */
#include "app/faceswap/CreateNewStackStatusBarView.h"
#include "app/faceswap/CreateTaskViewModel.h"
#include "app/faceswap/StatuBarIcon.h"
#include "app/faceswap/StatuBarIconImageView.h"
#include "app/faceswap/UploadProgressView.h"
#include "app/faceswap/UploadProgressViewLine.h"
#include "app/shell/GlobalKeys.h"
#include "UIKit/Color.h"
#include "language/Localized.h"

#include "FaceSwapTestSupport.h"

#include <QTemporaryDir>

// Lets an optional JIN travel through QTest's data columns, which store values by meta type. The
// macro specialises a Qt template, so it stays outside the namespaces.
Q_DECLARE_METATYPE(std::optional<JIN>)

namespace {

// The tint expected on the arrow while the pair is not ready, and on a slot's placeholder while
// its record has no address.
const QColor kGrey(0x8E, 0x8E, 0x93);

// A record with a stored address and no local file, so there is nothing to upload for it. The
// tests use its address and badge and do not wait for its picture.
JIN serviceTemplate()
{
    return JIN{QStringLiteral("t1"), QStringLiteral("cat_beach"), QStringLiteral("海滩"),
               QUrl(QStringLiteral("http://127.0.0.1:9/images/t1/public")), std::nullopt};
}
// Every call builds an equal record, so a fresh one can be compared with the one held in
// GlobalKeys.
JIN pickedPortrait() { return JIN::pickedAvatar(QUrl::fromLocalFile(PictureFixtures::facePath())); }

} // namespace

// The status bar and the upload panel on their own, offscreen; the picker is scripted.
class tst_StatusBarWidgets : public QObject
{
    Q_OBJECT
    QTemporaryDir m_config;
    std::unique_ptr<GlobalKeys> m_keys;
    std::unique_ptr<CreateTaskViewModel> m_model;
    std::unique_ptr<CreateNewStackStatusBarView> m_bar;

private Q_SLOTS:
    void initTestCase()
    {
        qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
        ContainerManager::shared(); // before the capture, whose toast hook must win
        LogCapture::install();
        // A known theme colour that differs from kGrey, so the tint checks can tell the two states
        // apart.
        Color::setAppThemeColor(QColor(0x38, 0xB2, 0xCD));
    }
    void init()
    {
        m_keys = std::make_unique<GlobalKeys>();
        m_model = std::make_unique<CreateTaskViewModel>(*m_keys);
        m_bar = std::make_unique<CreateNewStackStatusBarView>(*m_model, *m_keys);
        // The width is fixed, while the height is the one the bar itself asks for.
        m_bar->resize(600, m_bar->sizeHint().height());
        m_bar->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_bar.get()));
        // Drops whatever was logged while the bar was built, so a test that counts toasts starts
        // from none.
        LogCapture::clear();
    }
    void cleanup()
    {
        // The reverse of the order in init: the bar was given references to the model and the
        // keys, and the model one to the keys.
        m_bar.reset();
        m_model.reset();
        m_keys.reset();
    }

    void readiness_data()
    {
        QTest::addColumn<std::optional<JIN>>("me");
        QTest::addColumn<std::optional<JIN>>("jin");
        QTest::addColumn<bool>("ready");
        QTest::addColumn<bool>("meBadge");
        QTest::addColumn<bool>("jinBadge");
        JIN bare = JIN::myNewUploadAvatar(); // picked, but the picker gave no file
        QTest::newRow("nothing chosen") << std::optional<JIN>() << std::optional<JIN>() << false << false << false;
        QTest::newRow("only the portrait") << std::optional<JIN>(pickedPortrait()) << std::optional<JIN>() << false << true << false;
        QTest::newRow("both") << std::optional<JIN>(pickedPortrait()) << std::optional<JIN>(serviceTemplate()) << true << true << true;
        // A portrait record is present here, yet without an address it counts as not chosen: no
        // badge and no ready pair, while the template beside it still gets its badge.
        QTest::newRow("a record without an address")
            << std::optional<JIN>(bare) << std::optional<JIN>(serviceTemplate()) << false << false << true;
    }
    void readiness()
    {
        QFETCH(std::optional<JIN>, me);
        QFETCH(std::optional<JIN>, jin);
        QFETCH(bool, ready);
        QFETCH(bool, meBadge);
        QFETCH(bool, jinBadge);
        m_keys->setSelectedMe(me);
        m_keys->setSelectedJin(jin);
        // There is no wait after the setters, so this also requires the bar to update before they
        // return.
        QCOMPARE(m_bar->pairReady(), ready);
        QCOMPARE(m_bar->submitButton()->isEnabled(), ready);
        QCOMPARE(m_bar->arrowTint(), ready ? Color::appThemeColor() : kGrey);
        QCOMPARE(m_bar->avatarSlot()->deleteButton()->isVisible(), meBadge);
        QCOMPARE(m_bar->templateSlot()->deleteButton()->isVisible(), jinBadge);
        QCOMPARE(m_bar->avatarSlot()->imageView()->placeholderTint(), meBadge ? Color::appThemeColor() : kGrey);
        // The slot's address is read only in the rows that have a template. The stored one ends in
        // "/public", so the slot must have swapped the last part.
        if (jin)
            QVERIFY(m_bar->templateSlot()->url()->path().endsWith(QLatin1String("/medium"))); // the "/medium" variant
        QCOMPARE(m_bar->submitButton()->text(), localized(QStringLiteral("开始")));
    }

    void picking()
    {
        // Answers are used up in the order they are queued: the face file, the HEIC file, then an
        // empty result. The fourth click finds none left.
        ScriptedPicker picker;
        picker.answerFile(PictureFixtures::facePath());
        picker.answerFile(PictureFixtures::heicPath());
        picker.answer(MediaPickResult{});
        clickSlot(m_bar->avatarSlot());
        QCOMPARE(m_keys->selectedMe(), std::optional<JIN>(pickedPortrait()));
        // A second pick replaces the first; both carry the stand-in's id.
        clickSlot(m_bar->avatarSlot());
        QCOMPARE(m_keys->selectedMe()->uuid, QStringLiteral("my_new_upload_avatar"));
        QCOMPARE(m_keys->selectedMe()->localUrl, std::optional<QUrl>(QUrl::fromLocalFile(PictureFixtures::heicPath())));
        QTRY_VERIFY(m_bar->avatarSlot()->imageView()->showsPicture()); // the HEIC shows
        // An empty choice leaves a record without an address: grey, no badge, not ready.
        clickSlot(m_bar->templateSlot());
        QCOMPARE(m_keys->selectedJin()->uuid, QStringLiteral("my_new_upload_body"));
        QVERIFY(!m_keys->selectedJin()->localUrl);
        QVERIFY(!m_bar->templateSlot()->deleteButton()->isVisible());
        QVERIFY(!m_bar->pairReady());
        QVERIFY(LogCapture::toasts().isEmpty());
        // Nothing more scripted: the user cancels, and nothing changes.
        clickSlot(m_bar->templateSlot());
        // The record would look the same if the last click had done nothing; the fourth request
        // proves that the picker did open.
        QCOMPARE(picker.requests.size(), 4);
        QVERIFY(!m_keys->selectedJin()->localUrl);
    }

    void pickErrorIsOneToast()
    {
        ScriptedPicker picker;
        m_keys->setSelectedMe(pickedPortrait());
        // The failing answer comes from the real resultFor, given a web address, so its error text
        // is under test too.
        picker.answer(MediaPicker::resultFor({QUrl(QStringLiteral("https://example.org/a.jpg"))}));
        clickSlot(m_bar->avatarSlot());
        // Leaves time for a second toast to turn up, since the list must hold exactly one.
        QTest::qWait(20);
        const QString expected = QStringLiteral("❌") + localized(QStringLiteral("相册发生错误")) + QStringLiteral("：")
            + localized(QStringLiteral("只能选择这台电脑上的文件")) + QStringLiteral("：https://example.org/a.jpg");
        QCOMPARE(LogCapture::toasts(), QStringList{expected});
        // A failed pick leaves the earlier portrait in place.
        QCOMPARE(m_keys->selectedMe(), std::optional<JIN>(pickedPortrait()));
    }

    void deleteAndKeyboard()
    {
        ScriptedPicker picker;
        m_keys->setSelectedMe(pickedPortrait());
        m_keys->setSelectedJin(serviceTemplate());
        QTest::mouseClick(m_bar->avatarSlot()->deleteButton(), Qt::LeftButton);
        QVERIFY(!m_keys->selectedMe());
        QVERIFY(!m_bar->submitButton()->isEnabled());
        QCOMPARE(m_bar->arrowTint(), kGrey);
        QCOMPARE(picker.requests.size(), 0); // the badge opens no picker

        // The key events go to the slot itself, which is given the focus first as it would have in
        // use.
        m_bar->templateSlot()->setFocus();
        QTest::keyClick(m_bar->templateSlot(), Qt::Key_Delete);
        QVERIFY(!m_keys->selectedJin());
        picker.answerFile(PictureFixtures::facePath());
        QTest::keyClick(m_bar->templateSlot(), Qt::Key_Space);
        // The body id shows that Space filled the template slot rather than the portrait.
        QCOMPARE(m_keys->selectedJin()->uuid, QStringLiteral("my_new_upload_body"));
    }

    // While uploading, the slots leave; "开始" stays as the pair makes it.
    void uploadingHidesTheSlots()
    {
        m_keys->setSelectedMe(pickedPortrait());
        m_keys->setSelectedJin(serviceTemplate());
        m_keys->setUploadingFlag(true);
        // slotsShown() changes at once, while the slots' own visibility follows later and is
        // therefore waited for.
        QVERIFY(!m_bar->slotsShown());
        QTRY_VERIFY(!m_bar->avatarSlot()->isVisible() && !m_bar->templateSlot()->isVisible());
        QVERIFY(m_bar->submitButton()->isVisible() && m_bar->submitButton()->isEnabled());
        m_keys->setUploadingFlag(false);
        QTRY_VERIFY(m_bar->avatarSlot()->isVisible() && m_bar->templateSlot()->isVisible());
        // The slots are visible before they are fully open, so this waits until the parent is as
        // wide as the slot again.
        QTRY_COMPARE(m_bar->avatarSlot()->parentWidget()->width(), m_bar->avatarSlot()->width());
    }

    void rowProgress_data()
    {
        QTest::addColumn<std::optional<JIN>>("jin");
        QTest::addColumn<double>("entry"); // < 0: no entry for the file
        QTest::addColumn<double>("progress");
        // What comes from the service has nothing to send and counts as complete, so its 0.3 entry
        // is ignored.
        QTest::newRow("template from the service") << std::optional<JIN>(serviceTemplate()) << 0.3 << 1.0;
        // The negative entry leaves the map empty, and a picked file without an entry stands at
        // 0.0.
        QTest::newRow("picked, nothing sent yet") << std::optional<JIN>(pickedPortrait()) << -1.0 << 0.0;
        QTest::newRow("picked, half sent") << std::optional<JIN>(pickedPortrait()) << 0.5 << 0.5;
        QTest::newRow("cleared while up") << std::optional<JIN>() << 0.5 << 1.0;
    }
    void rowProgress()
    {
        QFETCH(std::optional<JIN>, jin);
        QFETCH(double, entry);
        QFETCH(double, progress);
        UploadProgressMap map;
        // Progress is keyed by the local file's address. Rows without such a file put the entry
        // under the face picture instead, which shows that an unrelated entry does not change
        // their 1.0.
        if (entry >= 0)
            map.insert(jin && jin->localUrl ? *jin->localUrl : QUrl::fromLocalFile(PictureFixtures::facePath()), entry);
        QCOMPARE(UploadProgressView::rowProgress(jin, map), progress);
    }

    // The panel shows the pictures of the moment it was made; the bars follow the live state.
    void panelFollowsProgress()
    {
        m_keys->setSelectedMe(pickedPortrait());
        m_keys->setSelectedJin(serviceTemplate());
        // Built after the choice is set, because it captures the pictures on construction. Being
        // local, it is gone before cleanup destroys the model and the keys it was given.
        UploadProgressView panel(*m_model, *m_keys);
        panel.resize(500, UploadProgressView::hostHeight);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        // No upload is running, so the picked portrait has no entry and stands at 0.0, while the
        // service template is complete from the start.
        QCOMPARE(panel.avatarLine()->progress(), 0.0);
        QCOMPARE(panel.templateLine()->progress(), 1.0);
        QCOMPARE(panel.avatarLine()->title(), localized(QStringLiteral("我的头像")));
        QCOMPARE(panel.templateLine()->title(), localized(QStringLiteral("背景图像")));

        m_keys->setSelectedMe(std::nullopt);
        // A cleared choice has nothing left to send, so its bar reads full instead of falling back
        // to 0.0.
        QCOMPARE(panel.avatarLine()->progress(), 1.0);
        QCOMPARE(panel.avatarPicture()->url(), pickedPortrait().displayURL()); // still the captured picture
        m_keys->setSelectedMe(pickedPortrait());
        QCOMPARE(panel.avatarLine()->progress(), 0.0);
        const QRectF bar = panel.avatarLine()->barRect();
        QCOMPARE(bar.width(), 0.0);
        // Set on the line directly, without an upload, to check the geometry alone: half the
        // progress gives a bar half as wide as the line, at its fixed height.
        panel.avatarLine()->setProgress(0.5);
        QCOMPARE(panel.avatarLine()->barRect().width(), panel.avatarLine()->width() * 0.5);
        QCOMPARE(panel.avatarLine()->barRect().height(), qreal(UploadProgressViewLine::barHeight));
    }
};

QTEST_MAIN(tst_StatusBarWidgets)
#include "tst_StatusBarWidgets.moc"
