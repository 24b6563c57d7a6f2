#include "UIKit/MosaicGridView.h"

#include "ImageTestServer.h"

#include <QApplication>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

namespace {

MosaicLayout::Span templateSpan(int index)
{
    return index % 2 == 0 ? MosaicLayout::Span{2, 2} : MosaicLayout::Span{1, 1};
}

QList<std::optional<QUrl>> pictures(const ImageTestServer &server, int count, int first = 0)
{
    QList<std::optional<QUrl>> urls;
    for (int i = 0; i < count; ++i)
        urls << server.url(QStringLiteral("/img/%1").arg(first + i));
    return urls;
}

int busyCells(const MosaicGridView &grid)
{
    int n = 0;
    for (int i = 0; i < grid.count(); ++i)
        n += grid.hasPicture(i) || grid.isRequesting(i);
    return n;
}

} // namespace

// The mosaic as a person uses it: pictures come for what is on screen and go when it is far off,
// one failure shows on every waiting cell, and the keyboard and the mouse choose cells.
class tst_MosaicGridView : public QObject
{
    Q_OBJECT
    ImageTestServer m_server;
    QTemporaryDir m_cache;

    std::unique_ptr<MosaicGridView> makeGrid(ImageLoader &loader, QSize size = QSize(420, 320))
    {
        auto grid = std::make_unique<MosaicGridView>();
        grid->setLoader(&loader);
        grid->setSpanRule(&templateSpan);
        grid->setSpacing(10, 10);
        grid->resize(size);
        return grid;
    }

private Q_SLOTS:
    void picturesFollowTheScreen()
    {
        ImageLoader loader(m_cache.filePath(QStringLiteral("follow")), 32 << 20);
        auto grid = makeGrid(loader);
        grid->setUrls(pictures(m_server, 600));
        grid->show();
        QVERIFY(QTest::qWaitForWindowExposed(grid.get()));
        QTRY_VERIFY(grid->hasPicture(0) && grid->hasPicture(1));

        // A screen and a half of rows ask for pictures, not the 600.
        const int atTop = busyCells(*grid);
        QVERIFY2(atTop > 4 && atTop < 40, qPrintable(QString::number(atTop)));
        QVERIFY2(m_server.hits() < 60, qPrintable(QString::number(m_server.hits())));
        const qreal track = (grid->viewport()->width() - 3 * 10) / 4.0;
        QVERIFY(std::abs(grid->cellRect(0).width() - (2 * track + 10)) <= 1);
        QCOMPARE(grid->cellRect(0).width(), grid->cellRect(0).height());
        QCOMPARE(grid->picture(0).deviceIndependentSize().toSize(), grid->cellRect(0).size());

        // A fling to the bottom asks for what it comes to rest on, not for the 600 cells it passes.
        const int hitsBefore = m_server.hits();
        QScrollBar *bar = grid->verticalScrollBar();
        for (int step = 1; step <= 40; ++step) {
            bar->setValue(bar->maximum() * step / 40);
            QCoreApplication::processEvents();
        }
        QTRY_VERIFY(grid->hasPicture(599));
        QVERIFY2(m_server.hits() - hitsBefore < 60, qPrintable(QString::number(m_server.hits() - hitsBefore)));
        QVERIFY(!grid->hasPicture(0) && !grid->isRequesting(0));
        const int atBottom = busyCells(*grid);
        QVERIFY2(atBottom < 40, qPrintable(QString::number(atBottom)));
        QVERIFY(loader.memoryCacheCost() <= loader.memoryCacheLimit());

        // Back at the top the first pictures come from memory, at once.
        grid->verticalScrollBar()->setValue(0);
        QTRY_VERIFY(grid->hasPicture(0));
    }

    // While the last load of the grid failed, every waiting cell shows the error picture; the next
    // success anywhere turns them back to the hourglass.
    void oneFailureShowsOnEveryWaitingCell()
    {
        ImageLoader loader(m_cache.filePath(QStringLiteral("failure")), 8 << 20);
        auto grid = makeGrid(loader);
        QSignalSpy errors(grid.get(), &MosaicGridView::imageDownloadErrorChanged);
        const QUrl missing = m_server.url(QStringLiteral("/status/404"));
        grid->setUrls({missing, std::nullopt, std::nullopt});
        grid->show();
        QTRY_VERIFY(!grid->imageDownloadError().isEmpty());
        // A picture that takes its time: until it is there, the error shows on every waiting cell.
        grid->setUrls({missing, m_server.url(QStringLiteral("/slow/77")), std::nullopt});
        QTRY_VERIFY(grid->isRequesting(1));
        QVERIFY(!grid->imageDownloadError().isEmpty());
        const QImage failed = grid->viewport()->grab().toImage();
        QTRY_VERIFY_WITH_TIMEOUT(grid->hasPicture(1), 8000);
        QCOMPARE(grid->imageDownloadError(), QString());
        QCOMPARE(errors.size(), 2);
        // The cell without an address never asks and keeps its placeholder, which changed back.
        QVERIFY(!grid->hasPicture(2) && !grid->isRequesting(2));
        QVERIFY(!grid->hasPicture(0));
        const QRect waiting = grid->cellRect(2);
        QVERIFY(grid->viewport()->grab(waiting).toImage() != failed.copy(waiting));
    }

    void keyboardAndMouseChooseCells()
    {
        ImageLoader loader(m_cache.filePath(QStringLiteral("keys")), 8 << 20);
        auto grid = makeGrid(loader);
        grid->setUrls(pictures(m_server, 9, 100));
        grid->show();
        QVERIFY(QTest::qWaitForWindowExposed(grid.get()));
        QSignalSpy activated(grid.get(), &MosaicGridView::cellActivated);
        QSignalSpy menus(grid.get(), &MosaicGridView::cellContextMenuRequested);

        grid->setFocus();
        QTRY_VERIFY(grid->hasFocus());
        QCOMPARE(grid->currentIndex(), 0);
        QTest::keyClick(grid.get(), Qt::Key_Right);
        QTest::keyClick(grid.get(), Qt::Key_Down);
        QCOMPARE(grid->currentIndex(), 2);
        QTest::keyClick(grid.get(), Qt::Key_Return);
        QCOMPARE(activated.size(), 1);
        QCOMPARE(activated.last().at(0).toInt(), 2);
        QTest::keyClick(grid.get(), Qt::Key_End);
        QCOMPARE(grid->currentIndex(), 8);
        QVERIFY(grid->viewport()->rect().contains(grid->cellRect(8))); // scrolled into view

        QContextMenuEvent keyMenu(QContextMenuEvent::Keyboard, QPoint(), QPoint());
        QApplication::sendEvent(grid.get(), &keyMenu);
        QCOMPARE(menus.size(), 1);
        QCOMPARE(menus.last().at(0).toInt(), 8);

        grid->verticalScrollBar()->setValue(0);
        const QPoint inCell3 = grid->cellRect(3).center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, inCell3);
        QCOMPARE(activated.size(), 2);
        QCOMPARE(activated.last().at(0).toInt(), 3);
        QCOMPARE(grid->currentIndex(), 3);
        // Between cells a click chooses nothing.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(grid->cellRect(0).right() + 5, grid->cellRect(0).center().y()));
        QCOMPARE(activated.size(), 2);

        // A sideways scroll is left to whatever holds the grid.
        QWheelEvent sideways(QPointF(50, 50), grid->viewport()->mapToGlobal(QPointF(50, 50)), QPoint(-40, 0),
                             QPoint(-120, 0), Qt::NoButton, Qt::NoModifier, Qt::ScrollUpdate, false);
        QApplication::sendEvent(grid->viewport(), &sideways);
        QVERIFY(!sideways.isAccepted());
    }

    // A grid nobody sees asks for nothing; shown again, it asks once more.
    void hiddenGridCancelsItsRequests()
    {
        ImageLoader loader(m_cache.filePath(QStringLiteral("hidden")), 8 << 20);
        auto grid = makeGrid(loader);
        grid->setUrls({m_server.url(QStringLiteral("/slow/500")), m_server.url(QStringLiteral("/slow/501"))});
        grid->show();
        QTRY_VERIFY(grid->isRequesting(0));
        grid->hide();
        QVERIFY(!grid->isRequesting(0) && !grid->isRequesting(1));
        QCOMPARE(loader.pendingCount(), 0);
        grid->show();
        QTRY_VERIFY(grid->isRequesting(0));
        QTRY_VERIFY_WITH_TIMEOUT(grid->hasPicture(0) && grid->hasPicture(1), 8000);
    }
};

QTEST_MAIN(tst_MosaicGridView)
#include "tst_MosaicGridView.moc"
