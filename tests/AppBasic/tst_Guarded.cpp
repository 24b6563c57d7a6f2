/*
 * Hammers one shared counter and one shared string from several threads, then checks that no
 * change was lost. A second test replaces a stored callable whose destructor calls back into the
 * same Guarded object, which only works if the old value is destroyed after the lock is released.
 */
#include "AppBasic/Guarded.h"

#include <QTest>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>

class tst_Guarded : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void changesAreOneStepAcrossThreads()
    {
        Guarded<int> counter;
        Guarded<QString> text(QStringLiteral("start"));
        std::atomic<int> emptyReads{0};
        constexpr int threads = 8, each = 5000;
        QList<QThread *> workers;
        for (int t = 0; t < threads; ++t) {
            workers << QThread::create([&] {
                for (int i = 0; i < each; ++i) {
                    counter.with([](int &n) { ++n; });
                    text.set(QString::number(i)); // copies in and out race with each other
                    if (text.get().isEmpty())
                        ++emptyReads;
                }
            });
            workers.last()->start();
        }
        for (QThread *w : workers) {
            QVERIFY(w->wait(30000));
            delete w;
        }
        // A lost increment would leave less than 8 * 5000 = 40000.
        QCOMPARE(counter.get(), threads * each);
        // The text starts as "start" and is only ever set to digits, so an empty read could only
        // come from a torn copy.
        QCOMPARE(emptyReads.load(), 0);
        // Whichever thread writes last, its final write is 4999.
        QCOMPARE(text.get(), QString::number(each - 1));
    }

    void replacedValueDiesOutsideTheLock()
    {
        // A hook whose captures, when destroyed, read the very value being replaced: it must not
        // find the lock taken (a hang here is the fault).
        using Hook = std::function<void()>;
        Guarded<Hook> hook;
        bool readDuringDestruction = false;
        struct ReadsBack {
            Guarded<Hook> *owner;
            bool *done;
            ~ReadsBack()
            {
                if (owner) {
                    (void)owner->get();
                    *done = true;
                }
            }
        };
        auto probe = std::make_shared<ReadsBack>(&hook, &readDuringDestruction);
        hook.set([probe] {});
        // Drops the local reference, so the stored lambda holds the last one and the next set()
        // runs the destructor.
        probe.reset();
        hook.set({});
        QVERIFY(readDuringDestruction);
    }
};

QTEST_GUILESS_MAIN(tst_Guarded)
#include "tst_Guarded.moc"
