/*
 * Checks copying to and pasting from the system clipboard, together with the toast that confirms a
 * copy. A presenter that records toasts in a list replaces the real one for each test, so the
 * tests can count and compare them.
 */
#include "AppBasic/KitToast.h"
#include "AppBasic/PasteBoard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QTest>
#include <QThread>

class tst_PasteBoard : public QObject
{
    Q_OBJECT
    QList<QPair<QString, QString>> toasts;

private Q_SLOTS:
    void init()
    {
        toasts.clear();
        setKitToastPresenter([this](const QString &title, const QString &subtitle) { toasts << qMakePair(title, subtitle); });
    }
    // The presenter captures this object, so it is removed before the object can go away.
    void cleanup() { setKitToastPresenter({}); }

    void copyThenPaste()
    {
        PasteBoard::copy(QStringLiteral("https://tovix.app/invite?code=AB12"));
        QCOMPARE(PasteBoard::paste(), std::optional<QString>(QStringLiteral("https://tovix.app/invite?code=AB12")));
        QCOMPARE(toasts, (QList<QPair<QString, QString>>{{QStringLiteral("拷贝成功"), QString()}}));
    }

    void emptyTextStillConfirms()
    {
        // Old content makes a copy that silently did nothing visible.
        QGuiApplication::clipboard()->setText(QStringLiteral("old"));
        PasteBoard::copy(QString());
        QCOMPARE(PasteBoard::paste().value_or(QStringLiteral("nothing")), QString());
        QCOMPARE(toasts.size(), 1);
    }

    void imageOnlyGivesNothing()
    {
        auto *data = new QMimeData;
        data->setImageData(QImage(4, 4, QImage::Format_ARGB32));
        // The clipboard takes ownership of the data, so it is not deleted here.
        QGuiApplication::clipboard()->setMimeData(data);
        QCOMPARE(PasteBoard::paste(), std::nullopt);
    }

    void copyFromAnotherThreadRunsOnTheGuiThread()
    {
        QThread *worker = QThread::create([] { PasteBoard::copy(QStringLiteral("from a worker")); });
        worker->start();
        // This blocks the GUI thread, so copy() must return without waiting for that thread.
        QVERIFY(worker->wait(5000));
        delete worker;
        // Runs the event loop until the queued copy has shown its toast.
        QTRY_COMPARE(toasts.size(), 1);
        QCOMPARE(PasteBoard::paste(), std::optional<QString>(QStringLiteral("from a worker")));
        QVERIFY(!CloudHelper::isAvailable());
    }
};

QTEST_MAIN(tst_PasteBoard)
#include "tst_PasteBoard.moc"
