#include "app/faceswap/CreateNewStackStatusBarView.h"
#include "app/faceswap/PreviewPictureCard.h"
#include "app/faceswap/StatuBarIcon.h"
#include "app/faceswap/StatuBarIconImageView.h"
#include "app/shell/ImageUploadView.h"
#include "language/Localized.h"
#include "records/URLImageVariant.h"

#include "FaceSwapPageSuite.h"
#include "NewTaskPageSupport.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QImageReader>
#include <QWheelEvent>

namespace {

QString item(const QJsonObject &request, const char *name)
{
    return request.value("queryItems").toObject().value(QLatin1String(name)).toString();
}

// A sideways touchpad swipe over a widget, starting at `x`.
// The grid leaves a sideways scroll to the pager (its own suite proves it); the window system
// then hands it on there, which an event sent in a test does not do by itself.
void swipe(TempletGridSwitchView *pager, QWidget *over, int x, int dx)
{
    const QPointF at = over->mapTo(pager, QPoint(x, over->height() / 2));
    const QPointF global = pager->mapToGlobal(at);
    for (Qt::ScrollPhase phase : {Qt::ScrollBegin, Qt::ScrollUpdate, Qt::ScrollUpdate, Qt::ScrollEnd}) {
        const QPoint pixels(phase == Qt::ScrollUpdate ? dx / 2 : 0, 0);
        QWheelEvent event(at, global, pixels, pixels * 2, Qt::NoButton, Qt::NoModifier, phase, false);
        QApplication::sendEvent(pager, &event);
    }
}

} // namespace

// The new-task page as a person uses it, against the real local service: template tabs over
// mosaic grids, the portrait strip, the chosen pair in the status bar and the preview, deletes
// that ask first, and list loads that fail.
class tst_NewTaskPage : public FaceSwapPageSuite
{
    Q_OBJECT
    std::unique_ptr<NewTaskWindow> m_window;

    // The page on screen with its tabs, its first grid and its portraits loaded.
    bool openPage()
    {
        m_window = std::make_unique<NewTaskWindow>(*m_model, *m_keys);
        if (!m_window->open())
            return false;
        QDeadlineTimer deadline(15000);
        while (!deadline.hasExpired()) {
            TempletGridViewMac *grid = m_window->shownGrid();
            if (grid && !grid->isFetching() && !grid->jins().isEmpty() && !m_model->myAvatars().isEmpty()
                && m_window->portraits()->selectedPageIndex() == 0)
                return true;
            QTest::qWait(10);
        }
        return false;
    }
    // A picture of the service the user's pictures can point at.
    QString servicePicture()
    {
        const auto page = awaitTask(NetworkAPIInteractor::shared().getJINListByCategory(0, 1, QStringLiteral("海滩")));
        return page && *page && (*page)->data && !(*page)->data->empty()
            ? (*page)->data->front().image_url->toString()
            : QString();
    }
    QString addPicture(NetworkAPIUploadAvatarBodyType type)
    {
        const auto added = awaitTask(NetworkAPIInteractor::shared().uploadAvatarBody(servicePicture(), type));
        return added && *added && (*added)->data ? *(*added)->data : QString();
    }
    QStringList servicePictures(NetworkAPIUploadAvatarBodyType type)
    {
        QStringList ids;
        const auto list = awaitTask(NetworkAPIInteractor::shared().avatarBodylist(0, 100, type));
        if (list && *list && (*list)->data) {
            for (const UserAvatarFace &p : *(*list)->data)
                ids << p.ID.value_or(QString());
        }
        return ids;
    }

private Q_SLOTS:
    void cleanup()
    {
        m_window.reset(); // it holds the view model
        FaceSwapPageSuite::cleanup();
    }

    void categoriesLoadAsTabs()
    {
        m_window = std::make_unique<NewTaskWindow>(*m_model, *m_keys);
        QVERIFY(m_window->open());
        // Nothing is held yet: the window's loading layer is up until the tabs have their categories.
        QVERIFY(m_keys->showAirplaneLoadingView());
        QTRY_COMPARE(m_window->tabs()->titles(),
                     QStringList({"海滩", "城市夜景", "Sci-Fi & Space+", localized(QStringLiteral("我的垫图"))}));
        QTRY_VERIFY(!m_keys->showAirplaneLoadingView());
        QCOMPARE(m_window->tabs()->currentIndex(), 0);
        QCOMPARE(m_model->selectedJinCat().name, QStringLiteral("海滩"));

        // The first tab's grid fetches its first page, unforced, and shows it.
        TempletGridViewMac *beach = m_window->grid(0);
        QTRY_COMPARE(beach->jins().size(), 2);
        QTRY_VERIFY(!beach->isFetching());
        QCOMPARE(since("/getAllCategories").size(), 1);
        const QList<QJsonObject> pages = since("/getJINListByCategory");
        QCOMPARE(pages.size(), 1);
        QCOMPARE(item(pages.first(), "jin_cat_name"), QStringLiteral("海滩"));
        QCOMPARE(item(pages.first(), "offset"), QStringLiteral("0"));
        QCOMPARE(item(pages.first(), "limit"), QStringLiteral("10"));
        // Its pictures arrive in their "/medium" variant; the other grids have asked for nothing.
        QTRY_VERIFY(beach->mosaic()->hasPicture(0) && beach->mosaic()->hasPicture(1));
        QVERIFY(beach->mosaic()->url(0)->path().endsWith(QStringLiteral("/medium")));
        QVERIFY(m_window->grid(1)->jins().isEmpty());
        QVERIFY(std::abs(beach->mosaic()->cellRect(0).width() - (beach->mosaic()->cellRect(1).width() * 2 + 10)) <= 1);

        // The portraits: one page, chosen, both chevrons off.
        UserAvatarPagingScrollview *portraits = m_window->portraits();
        QTRY_COMPARE(portraits->selectedPageIndex(), 0);
        QCOMPARE(portraits->strip()->count(), 1);
        QCOMPARE(m_keys->selectedMe(), std::optional<JIN>(m_model->myAvatars().first()));
        QVERIFY(!portraits->backButton()->isEnabled() && !portraits->forwardButton()->isEnabled());
        QVERIFY(!portraits->showsQuestionMark());
        QCOMPARE(item(since("/avatarBodylist").first(), "type"), QStringLiteral("Avatar"));
        // The notch stands on the tabs' top edge, in the middle.
        const QRect notch = m_window->page->notchRect();
        QCOMPARE(notch.bottom() + 1, m_window->page->templatePager()->geometry().top());
        QVERIFY(std::abs(notch.center().x() - m_window->page->templatePager()->geometry().center().x()) <= 1);
    }

    // A name with CJK, "&" and "+" goes to the service as the user sees it; tabs, swipes and
    // Ctrl+PgUp/PgDn choose; a category already loaded is shown again without a request.
    void tabsChooseCategories()
    {
        QVERIFY(openPage());
        TabStrip *tabs = m_window->tabs();
        clickTab(tabs, 2);
        QCOMPARE(m_model->selectedJinCat().name, QStringLiteral("Sci-Fi & Space+"));
        TempletGridViewMac *space = m_window->grid(2);
        QTRY_COMPARE(space->jins().size(), 3);
        const QJsonObject asked = since("/getJINListByCategory").last();
        QCOMPARE(item(asked, "jin_cat_name"), QStringLiteral("Sci-Fi & Space+"));
        const QString raw = asked.value("query").toString();
        QVERIFY2(raw.contains(QStringLiteral("%26")) && raw.contains(QStringLiteral("%2B")), qPrintable(raw));
        QCOMPARE(m_window->shownGrid(), space);

        // A swipe over the pages turns to the next tab; one from their left edge does not.
        TempletGridSwitchView *pager = m_window->page->templatePager();
        swipe(pager, space->mosaic()->viewport(), 300, -120);
        QCOMPARE(tabs->currentIndex(), 3);
        swipe(pager, m_window->shownGrid()->mosaic()->viewport(), 5, 120);
        QCOMPARE(tabs->currentIndex(), 3);
        swipe(pager, m_window->shownGrid()->mosaic()->viewport(), 300, 120);
        QCOMPARE(tabs->currentIndex(), 2);

        const qsizetype before = since("/getJINListByCategory").size();
        m_window->shownGrid()->mosaic()->setFocus();
        QTest::keyClick(m_window->shownGrid()->mosaic(), Qt::Key_PageUp, Qt::ControlModifier);
        QTest::keyClick(m_window->shownGrid()->mosaic(), Qt::Key_PageUp, Qt::ControlModifier);
        QCOMPARE(tabs->currentIndex(), 0);
        QCOMPARE(m_window->shownGrid()->jins().size(), 2);
        QTest::qWait(600); // past the throttle: a request would have gone by now
        // Passing through the second tab fetched its page, the first one's came from the cache.
        const QList<QJsonObject> later = since("/getJINListByCategory").mid(before);
        QCOMPARE(later.size(), 1);
        QCOMPARE(item(later.first(), "jin_cat_name"), QStringLiteral("城市夜景"));
    }

    // Shown again, the pager starts from the first category, with no request for the categories
    // and none for a grid whose page is cached.
    void showingAgainStartsAtTheFirstTab()
    {
        QVERIFY(openPage());
        clickTab(m_window->tabs(), 1);
        QTRY_COMPARE(m_window->grid(1)->jins().size(), 2);
        m_window.reset();
        m_base = m_service.recorded();
        QVERIFY(openPage());
        QCOMPARE(m_window->tabs()->currentIndex(), 0);
        QCOMPARE(m_model->selectedJinCat().name, QStringLiteral("海滩"));
        QTest::qWait(600);
        QCOMPARE(since("/getAllCategories").size(), 0);
        QCOMPARE(since("/getJINListByCategory").size(), 0);
    }

    // A click, or the keyboard, chooses a template: it shows in the status bar and the preview.
    void templateFillsTheStatusBar()
    {
        QVERIFY(openPage());
        TempletGridViewMac *beach = m_window->shownGrid();
        clickCell(beach, 1);
        const JIN chosen = beach->jins().at(1);
        QCOMPARE(m_keys->selectedJin(), std::optional<JIN>(chosen));
        QCOMPARE(beach->mosaic()->selectedIndices(), QSet<int>{1});
        CreateNewStackStatusBarView *bar = m_window->page->statusBar();
        QCOMPARE(bar->templateSlot()->url(), mediumVariant(*chosen.imageUrl));
        QTRY_VERIFY(bar->templateSlot()->imageView()->showsPicture());
        QVERIFY(bar->pairReady()); // the strip chose the portrait
        QVERIFY(bar->submitButton()->isEnabled());
        // The preview shows the stored address itself, not a variant of it.
        QCOMPARE(m_window->preview->templateCard()->address(), chosen.imageUrl);
        QCOMPARE(m_window->preview->portraitCard()->address(), m_model->myAvatars().first().imageUrl);
        QTRY_VERIFY(m_window->preview->templateCard()->showsPicture());
        QTRY_VERIFY(m_window->preview->portraitCard()->showsPicture());

        // Clicking it again keeps it chosen.
        clickCell(beach, 1);
        QCOMPARE(m_keys->selectedJin(), std::optional<JIN>(chosen));

        // The keyboard: the focused cell moves with the arrows, Space chooses it.
        beach->mosaic()->setFocus();
        QTest::keyClick(beach->mosaic(), Qt::Key_Left);
        QTest::keyClick(beach->mosaic(), Qt::Key_Space);
        QCOMPARE(m_keys->selectedJin(), std::optional<JIN>(beach->jins().at(0)));
        QCOMPARE(beach->mosaic()->selectedIndices(), QSet<int>{0});
        QCOMPARE(m_window->preview->templateCard()->address(), beach->jins().at(0).imageUrl);
    }

    // Deleting a portrait asks first; "取消" sends nothing; "删除" deletes exactly that portrait,
    // reloads the strip and steps back to the one before it.
    void deletingAPortraitAsksFirst()
    {
        const QString older = addPicture(NetworkAPIUploadAvatarBodyType::Avatar);
        const QString newer = addPicture(NetworkAPIUploadAvatarBodyType::Avatar);
        QVERIFY(!older.isEmpty() && !newer.isEmpty());
        QVERIFY(openPage());
        UserAvatarPagingScrollview *portraits = m_window->portraits();
        QTRY_COMPARE(portraits->strip()->count(), int(servicePictures(NetworkAPIUploadAvatarBodyType::Avatar).size()));
        QCOMPARE(uuids(m_model->myAvatars()).mid(0, 2), QStringList({newer, older}));
        QTest::mouseClick(portraits->forwardButton(), Qt::LeftButton);
        QCOMPARE(portraits->selectedPageIndex(), 1);
        QCOMPARE(m_keys->selectedMe()->uuid, older);
        QTRY_VERIFY(!portraits->strip()->isPageBlurred(1) && portraits->strip()->isPageBlurred(0));
        // The strip comes to rest with the chosen page in the middle.
        QTRY_COMPARE(portraits->strip()->offset(), portraits->strip()->snap().restingOffset(1));
        const QPoint middle = portraits->strip()->pageRect(1).center();
        QCOMPARE(middle.x(), portraits->strip()->width() / 2);
        QMessageBox *question = chooseDelete(portraits->strip(), middle, m_window.get());
        QVERIFY(question);
        QCOMPARE(question->text(), localized(QStringLiteral("确定删除这张图片吗？")));
        answer(question, localized(QStringLiteral("取消")));
        QTest::qWait(100);
        QCOMPARE(since("/deleteAvatarBody").size(), 0);
        QCOMPARE(portraits->selectedPageIndex(), 1);

        question = chooseDelete(portraits->strip(), middle, m_window.get());
        QVERIFY(question);
        answer(question, localized(QStringLiteral("删除")));
        QTRY_COMPARE(since("/deleteAvatarBody").size(), 1);
        const QJsonObject sent = since("/deleteAvatarBody").first().value("json").toObject();
        QCOMPARE(sent.value("avatarID").toString(), older);
        QCOMPARE(sent.value("type").toString(), QStringLiteral("Avatar"));
        QTRY_VERIFY(!uuids(m_model->myAvatars()).contains(older));
        QVERIFY(uuids(m_model->myAvatars()).contains(newer));
        QVERIFY(!servicePictures(NetworkAPIUploadAvatarBodyType::Avatar).contains(older));
        QTRY_COMPARE(portraits->selectedPageIndex(), 0);
        QCOMPARE(m_keys->selectedMe()->uuid, newer);
        QCOMPARE(portraits->strip()->count(), int(m_model->myAvatars().size()));

        // The Delete key asks too; Escape answers "取消".
        portraits->setFocus();
        QTest::keyClick(portraits, Qt::Key_Delete);
        question = deleteQuestion(m_window.get());
        QVERIFY(question);
        QTest::keyClick(question, Qt::Key_Escape);
        QTest::qWait(100);
        QCOMPARE(since("/deleteAvatarBody").size(), 1);
        QVERIFY(servicePictures(NetworkAPIUploadAvatarBodyType::Avatar).contains(newer));
    }

    // An own body offers "删除" (a service template offers no menu); after the question and half a
    // second it is deleted, leaves the choice and the cache, and the reply shows as a toast.
    void deletingAnOwnBodyAsksFirst()
    {
        const QString body = addPicture(NetworkAPIUploadAvatarBodyType::Body);
        QVERIFY(!body.isEmpty());
        QVERIFY(openPage());
        TempletGridViewMac *beach = m_window->shownGrid();
        rightClick(beach->mosaic()->viewport(), beach->mosaic()->cellRect(0).center());
        QTest::qWait(50);
        QVERIFY(!QApplication::activePopupWidget());

        clickTab(m_window->tabs(), 3);
        TempletGridViewMac *mine = m_window->shownGrid();
        QCOMPARE(mine->category(), JIN_Category::myBodys());
        QTRY_VERIFY(!mine->jins().isEmpty() && !mine->isFetching());
        const QJsonObject asked = since("/avatarBodylist").last();
        QCOMPARE(item(asked, "type"), QStringLiteral("Body"));
        QCOMPARE(item(asked, "limit"), QStringLiteral("100"));
        const int index = int(uuids(mine->jins()).indexOf(body));
        QVERIFY(index >= 0);
        clickCell(mine, index);
        QCOMPARE(m_keys->selectedJin()->uuid, body);

        QMessageBox *question = chooseDelete(mine->mosaic()->viewport(), mine->mosaic()->cellRect(index).center(),
                                             m_window.get());
        QVERIFY(question);
        QElapsedTimer clock;
        clock.start();
        answer(question, localized(QStringLiteral("删除")));
        QTRY_COMPARE(since("/deleteAvatarBody").size(), 1);
        QVERIFY2(clock.elapsed() >= 450, qPrintable(QString::number(clock.elapsed())));
        const QJsonObject sent = since("/deleteAvatarBody").first().value("json").toObject();
        QCOMPARE(sent.value("avatarID").toString(), body);
        QCOMPARE(sent.value("type").toString(), QStringLiteral("Body"));
        QVERIFY(!m_keys->selectedJin());
        QVERIFY(!uuids(m_model->jinsCache().value(QStringLiteral("my_bodys"))).contains(body));
        QTRY_COMPARE(LogCapture::toasts(), QStringList{QStringLiteral("deleted")});
        // The cell stays until the grid loads again.
        QVERIFY(uuids(mine->jins()).contains(body));
        QVERIFY(!servicePictures(NetworkAPIUploadAvatarBodyType::Body).contains(body));
    }

    void failedLoadKeepsWhatWasShown_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QKeySequence>("keys");
        QTest::newRow("templates, F5") << QStringLiteral("/getJINListByCategory") << QKeySequence(Qt::Key_F5);
        QTest::newRow("portraits, Ctrl+R") << QStringLiteral("/avatarBodylist") << QKeySequence(Qt::CTRL | Qt::Key_R);
        QTest::newRow("categories, F5") << QStringLiteral("/getAllCategories") << QKeySequence(Qt::Key_F5);
    }
    // F5 or Ctrl+R reloads the page's lists; one whose request fails shows the client's toast and
    // keeps what it showed.
    void failedLoadKeepsWhatWasShown()
    {
        QFETCH(QString, path);
        QFETCH(QKeySequence, keys);
        QVERIFY(openPage());
        TempletGridViewMac *beach = m_window->shownGrid();
        QTRY_VERIFY(beach->mosaic()->hasPicture(0));
        const QStringList tabs = m_window->tabs()->titles();
        const QList<JIN> templates = beach->jins();
        const QList<JIN> portraits = m_model->myAvatars();
        QVERIFY(probe().setFaults({{"errorRate", 1}, {"faultPaths", QJsonArray{path}}}));
        m_base = m_service.recorded();
        LogCapture::clear();

        beach->mosaic()->setFocus();
        QTest::keySequence(beach->mosaic(), keys);
        QTRY_VERIFY_WITH_TIMEOUT(!since(path).isEmpty(), 5000);
        QCOMPARE(since(path).last().value("status").toInt(), 500);
        QTRY_COMPARE(LogCapture::toasts().size(), 1);
        QVERIFY2(LogCapture::toasts().first().startsWith(QStringLiteral("❌")), qPrintable(LogCapture::toasts().first()));
        QTRY_VERIFY(!beach->isFetching());
        QTest::qWait(100);
        QCOMPARE(m_window->tabs()->titles(), tabs);
        QCOMPARE(m_window->shownGrid(), beach);
        QCOMPARE(beach->jins(), templates);
        QVERIFY(beach->mosaic()->hasPicture(0));
        QCOMPARE(m_model->myAvatars(), portraits);
        QCOMPARE(m_window->portraits()->strip()->count(), int(portraits.size()));
        QCOMPARE(m_keys->selectedMe(), std::optional<JIN>(portraits.first()));
        // Every list was asked for again.
        for (const char *asked : {"/getJINListByCategory", "/avatarBodylist", "/getAllCategories"})
            QVERIFY2(!since(QLatin1String(asked)).isEmpty(), asked);
    }

    // Without portraits (their list failed before any was held) the strip has no pages and a
    // question mark in its ring; its load still ends on the first page, choosing nobody.
    void noPortraitsShowTheQuestionMark()
    {
        QVERIFY(probe().setFaults({{"errorRate", 1}, {"faultPaths", QJsonArray{"/avatarBodylist"}}}));
        m_window = std::make_unique<NewTaskWindow>(*m_model, *m_keys);
        QVERIFY(m_window->open());
        UserAvatarPagingScrollview *portraits = m_window->portraits();
        QTRY_COMPARE(portraits->selectedPageIndex(), 0);
        QVERIFY(portraits->showsQuestionMark());
        QCOMPARE(portraits->strip()->count(), 0);
        QVERIFY(!m_keys->selectedMe());
        QVERIFY(!portraits->backButton()->isEnabled());
        QTRY_COMPARE(LogCapture::toasts().size(), 1);
        // A click on the strip picks no picture and deletes nothing.
        QTest::mouseClick(portraits->strip(), Qt::LeftButton, Qt::NoModifier, portraits->strip()->rect().center());
        rightClick(portraits->strip(), portraits->strip()->rect().center());
        QTest::qWait(50);
        QVERIFY(!QApplication::activePopupWidget());
        QVERIFY(!m_keys->selectedMe());
    }

    // The pager's rounded corners are cut in the page's own colour, and follow it when it changes.
    void pagerCornersFollowThePalette()
    {
        m_window = std::make_unique<NewTaskWindow>(*m_model, *m_keys);
        QVERIFY(m_window->open());
        CreateNewTaskView *page = m_window->page;
        const QPoint corner = page->templatePager()->geometry().topLeft();
        const auto shownAtCorner = [&] { return page->grab().toImage().pixelColor(corner); };
        QCOMPARE(shownAtCorner(), page->palette().color(QPalette::Window));
        QPalette changed = page->palette();
        changed.setColor(QPalette::Window, QColor(0x12, 0x34, 0x56));
        page->setPalette(changed);
        QCOMPARE(shownAtCorner(), QColor(0x12, 0x34, 0x56));
    }

    void previewCardWidth_data()
    {
        QTest::addColumn<qreal>("page");
        QTest::addColumn<int>("card");
        QTest::newRow("narrow") << 100.0 << 80;
        QTest::newRow("middle") << 300.0 << 210;
        QTest::newRow("wide") << 1000.0 << 400;
    }
    void previewCardWidth()
    {
        QFETCH(qreal, page);
        QFETCH(int, card);
        QCOMPARE(PreviewNewTaskView::cardWidth(page), card);
    }

    // With nothing chosen both cards are empty, 400 high; a record's stored address wins over
    // its local file.
    void previewFollowsTheChoice()
    {
        GlobalKeys keys;
        PreviewNewTaskView preview(keys);
        preview.resize(500, 900);
        preview.show();
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        QCOMPARE(preview.portraitCard()->size(), QSize(350, PreviewPictureCard::emptyHeight));
        QCOMPARE(preview.templateCard()->height(), PreviewPictureCard::emptyHeight);
        QCOMPARE(preview.portraitCaption()->text(), localized(QStringLiteral("人脸")));
        QCOMPARE(preview.templateCaption()->text(), localized(QStringLiteral("垫图")));

        JIN both = JIN::pickedBody(QUrl::fromLocalFile(PictureFixtures::facePath()));
        both.imageUrl = QUrl(QStringLiteral("https://example.org/a/public"));
        QCOMPARE(PreviewNewTaskView::pictureAddress(both), both.imageUrl);
        QCOMPARE(PreviewNewTaskView::pictureAddress(std::nullopt), std::nullopt);
        keys.setSelectedMe(JIN::pickedAvatar(QUrl::fromLocalFile(PictureFixtures::facePath())));
        QCOMPARE(preview.portraitCard()->address(), QUrl::fromLocalFile(PictureFixtures::facePath()));
        QTRY_VERIFY(preview.portraitCard()->showsPicture());
        // The card takes the picture's own height at its width.
        const QSizeF picture = QImageReader(PictureFixtures::facePath()).size();
        QVERIFY(std::abs(preview.portraitCard()->height() - 350 * picture.height() / picture.width()) <= 1);
        keys.setSelectedMe(std::nullopt);
        QCOMPARE(preview.portraitCard()->height(), PreviewPictureCard::emptyHeight);
        QVERIFY(!preview.portraitCard()->showsPicture());
    }
};

QTEST_MAIN(tst_NewTaskPage)
#include "tst_NewTaskPage.moc"
