/*
 * Drives a sheet host through a real main window and checks which overlay container receives
 * toasts while a modal sheet opens, closes, is replaced or loses its window. Tests change the
 * sheet through the keys object, the model or the dialog itself, then read the outcome from the
 * host and from the current container name, which is process-wide state. The setup before each
 * test rebuilds window, keys and host and resets that name; the teardown destroys them again, so
 * tests can run in any order.
 */
#include "OverlayTestSupport.h"

#include "overlay/ContainerManager.h"
#include "overlay/HUDContainerConfiguration.h"
#include "overlay/HUDView.h"
#include "overlay/OverlayContainer.h"
#include "overlay/SheetHost.h"

#include <QMainWindow>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QVBoxLayout>

namespace {

// Builds a fresh widget per call with no parent, so whoever receives the page has to take it over.
// The layout does parent the label and button to it.
QWidget *page(const QString &text)
{
    auto *w = new QWidget;
    auto *layout = new QVBoxLayout(w);
    layout->addWidget(new QLabel(text));
    layout->addWidget(new QPushButton(QStringLiteral("OK")));
    w->resize(420, 320);
    return w;
}

} // namespace

class tst_SheetHost : public QObject
{
    Q_OBJECT
private:
    // Declared before the window so that implicit destruction also removes the window first; the
    // host inside it was given a reference to these keys.
    std::unique_ptr<AppHUDGlobalKeys> m_keys;
    std::unique_ptr<QMainWindow> m_window;
    // Raw pointers obtained from the window set up in init(); do not use them once m_window has
    // been reset.
    OverlayContainer *m_app = nullptr;
    SheetHost *m_host = nullptr;

    // Shows a toast without naming a container, then runs the event loop for up to 3000 ms until
    // the title appears in c. Use a title not yet shown in the same test, since an older toast
    // with the same text would satisfy the check at once.
    bool toastLandsIn(OverlayContainer *c, const QString &title)
    {
        ContainerManager::showHUD(title, std::nullopt, {}, true);
        return QTest::qWaitFor([&] { return titles(c).contains(title); }, 3000);
    }

private Q_SLOTS:
    void init()
    {
        ContainerAnimation::setDurationScale(0);
        // Undoes whatever name an earlier test left behind, such as the "SOMEWHERE" one.
        setCurrentHUDContainerName(hudContainerName());
        m_keys = std::make_unique<AppHUDGlobalKeys>();
        m_window = std::make_unique<QMainWindow>();
        m_window->setCentralWidget(new QLabel(QStringLiteral("main window")));
        m_window->resize(1000, 800);
        m_app = installAppContainer(m_window.get());
        m_host = sheetHost(m_window.get(), *m_keys);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    void cleanup()
    {
        ContainerManager::dismissAllHUD();
        // The window goes before the keys its host refers to. If a test has already reset it, this
        // does nothing.
        m_window.reset();
        m_keys.reset();
        // Deferred deletions are not run by ordinary event processing outside an event loop, so
        // they are flushed here and cannot spill into the next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void identifiers()
    {
        // Upper-case hex only, no braces: 8+4+4+4+12 digits plus 4 hyphens give 36 characters, the
        // length checked again in dismissSheetReturnsFirst().
        const QRegularExpression form(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
        ShowSheetModel a;
        ShowSheetModel b;
        QVERIFY(form.match(a.containID).hasMatch());
        QVERIFY(form.match(b.containID).hasMatch());
        QVERIFY(a.containID != b.containID);
        QVERIFY(form.match(ShowSheetModelContent([] { return nullptr; }).id).hasMatch());
        QVERIFY(!a.presented() && !a.sheetContent() && !a.previousContainID);
    }

    void toastsGoIntoTheSheetWhileItIsUp()
    {
        QVERIFY(toastLandsIn(m_app, QStringLiteral("before")));
        const auto model = m_keys->presentSheet([] { return page(QStringLiteral("登录")); });
        // No event loop runs between presenting and this check, so the host has to open the dialog
        // synchronously.
        QVERIFY(m_host->currentSheet() && m_host->currentSheet()->isVisible());
        QCOMPARE(m_host->currentSheet()->windowModality(), Qt::WindowModal);
        QVERIFY(ContainerManager::shared().isRegistered(model->containID));
        QCOMPARE(currentHUDContainerName(), model->containID);
        QCOMPARE(model->previousContainID, std::optional(hudContainerName()));
        QVERIFY(toastLandsIn(m_host->currentContainer(), QStringLiteral("in the sheet")));
        QVERIFY(!titles(m_app).contains(QStringLiteral("in the sheet")));

        // From a worker too.
        std::unique_ptr<QThread> worker(QThread::create([] { ContainerManager::showHUD(QStringLiteral("worker")); }));
        worker->start();
        // This blocks the main thread, so showHUD() on a worker must not wait for the main thread
        // or the 5 seconds run out. The toast itself may arrive later, once the next check spins
        // the event loop.
        QVERIFY(worker->wait(5000));
        QTRY_VERIFY(titles(m_host->currentContainer()).contains(QStringLiteral("worker")));
    }

    void everyWayOfClosingRestoresTheToastContainer_data()
    {
        QTest::addColumn<QString>("how");
        // Each name needs a matching branch in the test body. An unmatched one would close nothing
        // and fail at the wait for the sheet to disappear.
        for (const auto *how : {"presented false", "escape", "close button", "page accepts", "page rejects",
                                "dismissSheet", "resetSheetModel", "resetSheet", "empty model stored",
                                "content removed"})
            QTest::newRow(how) << QString::fromLatin1(how);
    }
    void everyWayOfClosingRestoresTheToastContainer()
    {
        QFETCH(QString, how);
        const auto model = m_keys->presentSheet([] { return page(QStringLiteral("sheet")); });
        // A guarded pointer, because some ways of closing may delete the dialog before the test
        // looks at it again.
        QPointer<QDialog> sheet = m_host->currentSheet();
        QVERIFY(sheet);
        const QString sheetName = model->containID;
        QCOMPARE(currentHUDContainerName(), sheetName);

        // Closing starts from the model (presented false, content removed), from the dialog
        // (escape, close, accept, reject) or from the keys (the other four), and all must end in
        // the same state.
        if (how == QLatin1String("presented false"))
            model->setPresented(false);
        else if (how == QLatin1String("escape"))
            QTest::keyClick(sheet, Qt::Key_Escape);
        else if (how == QLatin1String("close button"))
            sheet->close();
        else if (how == QLatin1String("page accepts"))
            sheet->accept();
        else if (how == QLatin1String("page rejects"))
            sheet->reject();
        else if (how == QLatin1String("dismissSheet"))
            m_keys->dismissSheet();
        else if (how == QLatin1String("resetSheetModel"))
            m_keys->resetSheetModel();
        else if (how == QLatin1String("resetSheet"))
            m_keys->resetSheet();
        else if (how == QLatin1String("empty model stored"))
            m_keys->setShowSheetModel(std::make_shared<ShowSheetModel>());
        else if (how == QLatin1String("content removed"))
            model->setSheetContent(nullptr);

        QTRY_VERIFY(!sheet || !sheet->isVisible());
        // Checked without further waiting: the name must already be restored when the sheet is no
        // longer visible.
        QCOMPARE(currentHUDContainerName(), hudContainerName());
        QVERIFY(!model->presented());
        QVERIFY(!ContainerManager::shared().isRegistered(sheetName));
        QVERIFY(!m_host->currentSheet());
        QVERIFY(toastLandsIn(m_app, QStringLiteral("back in the window")));
    }

    void windowGoingWithTheSheetUp()
    {
        const auto model = m_keys->presentSheet([] { return page(QStringLiteral("sheet")); });
        QCOMPARE(currentHUDContainerName(), model->containID);
        m_window.reset();
        // Restoring has to happen during the window's destruction, as no events are processed in
        // between. The model outlives it through the test's own shared pointer.
        QCOMPARE(currentHUDContainerName(), hudContainerName());
        QVERIFY(!ContainerManager::shared().isRegistered(model->containID));
        QVERIFY(!model->presented());
    }

    void aNewSheetReplacesTheOldOneAndStays()
    {
        const auto first = m_keys->presentSheet([] { return page(QStringLiteral("first")); });
        QPointer<QDialog> firstSheet = m_host->currentSheet();
        const auto second = m_keys->presentSheet([] { return page(QStringLiteral("second")); });
        // Waiting for the old dialog's deletion also lets its late closing work run, which must
        // not disturb the second sheet checked below.
        QTRY_VERIFY(!firstSheet);
        QVERIFY(m_host->currentSheet() && m_host->currentSheet()->isVisible());
        QVERIFY(second->presented());
        QVERIFY(!first->presented());
        QCOMPARE(currentHUDContainerName(), second->containID);
        // The second sheet must remember the window's container, not the first sheet's. Otherwise
        // closing it would restore a name that is no longer registered.
        QCOMPARE(second->previousContainID, std::optional(hudContainerName()));
        QVERIFY(!ContainerManager::shared().isRegistered(first->containID));
        QVERIFY(toastLandsIn(m_host->currentContainer(), QStringLiteral("on the second")));

        // The same page presented again is a new sheet too.
        m_keys->presentSheet([] { return page(QStringLiteral("second, again")); });
        QVERIFY(m_host->currentSheet()->isVisible());
        QTest::keyClick(m_host->currentSheet(), Qt::Key_Escape);
        QTRY_VERIFY(!m_host->currentSheet());
        QCOMPARE(currentHUDContainerName(), hudContainerName());
        QVERIFY(toastLandsIn(m_app, QStringLiteral("after both")));
    }

    void anEmptySheetLeavesTheToastContainerAlone()
    {
        // A name different from the window's default, so both taking over the name and restoring
        // the wrong one would show.
        setCurrentHUDContainerName(QStringLiteral("SOMEWHERE"));
        // Presented but without content: the dialog opens, yet it gets no container.
        m_keys->setShowSheetModel(std::make_shared<ShowSheetModel>(true));
        QVERIFY(m_host->currentSheet() && m_host->currentSheet()->isVisible());
        QVERIFY(!m_host->currentContainer());
        QCOMPARE(currentHUDContainerName(), QStringLiteral("SOMEWHERE"));
        QTest::keyClick(m_host->currentSheet(), Qt::Key_Escape);
        QTRY_VERIFY(!m_host->currentSheet());
        QCOMPARE(currentHUDContainerName(), QStringLiteral("SOMEWHERE"));
        QVERIFY(!m_keys->showSheetModel()->presented());
    }

    void dismissSheetReturnsFirst()
    {
        const auto model = m_keys->presentSheet([] { return page(QStringLiteral("sheet")); });
        m_keys->dismissSheet();
        // The call returns with the old model still stored and the sheet still up; the replacement
        // happens only once events run.
        QCOMPARE(m_keys->showSheetModel(), model);
        QVERIFY(m_host->currentSheet());
        // Holding the old model keeps its address from being reused, so the pointer comparison is
        // reliable.
        QTRY_VERIFY(m_keys->showSheetModel() != model);
        const auto now = m_keys->showSheetModel();
        QVERIFY(!now->presented() && !now->sheetContent() && now->containID != model->containID);
        QCOMPARE(now->containID.size(), 36);
    }

    void sharedKeys()
    {
        QCOMPARE(&AppHUDGlobalKeys::shared(), &AppHUDGlobalKeys::shared());
        QVERIFY(!AppHUDGlobalKeys::shared().showSheetModel()->presented());
        QCOMPARE(AppHUDGlobalKeys::shared().thread(), qApp->thread());
    }

    void screenshotOfASheetWithAToast()
    {
        m_keys->presentSheet([] { return page(QStringLiteral("图秀 · 登录页 🔐")); });
        ContainerManager::showHUD(QStringLiteral("✅ 登录成功 👋"), std::nullopt, {}, true);
        QTRY_COMPARE(titles(m_host->currentContainer()).size(), 1);
        QDialog *sheet = m_host->currentSheet();
        // The sheet is its own window over the main one: compose both as the user sees them.
        QImage shot = m_window->grab().toImage();
        const QImage sheetShot = sheet->grab().toImage();
        {
            // The inner block ends the painter before the image is saved.
            QPainter p(&shot);
            p.fillRect(shot.rect(), QColor(0, 0, 0, 60));
            const QPoint at = sheet->geometry().topLeft() - m_window->geometry().topLeft();
            // A sheet starting left of or above the window would be cut off, so it is centred 80
            // pixels down instead: a 420 wide sheet on a 1000 wide shot lands at x = 290.
            p.drawImage(at.x() >= 0 && at.y() >= 0 ? at : (QPoint((shot.width() - sheetShot.width()) / 2, 80)),
                        sheetShot);
        }
        const QString path = testOutputDir() + QStringLiteral("/sheet-with-toast.png");
        QVERIFY(shot.save(path));
        qInfo().noquote() << "screenshot:" << path;
    }
};

TOVIX_OVERLAY_TEST_MAIN(tst_SheetHost)
#include "tst_SheetHost.moc"
