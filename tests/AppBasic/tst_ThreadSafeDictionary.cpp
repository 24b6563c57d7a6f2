#include "AppBasic/ThreadSafeDictionary.h"

#include <QTest>
#include <QThread>

#include <atomic>

class tst_ThreadSafeDictionary : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void readsSeeWritesAndNothingRemoves()
    {
        ThreadSafeDictionary<QString, int> d;
        QVERIFY(d.isEmpty());
        QVERIFY(d.contents().isEmpty());
        d.setValue("a", 1);
        QCOMPARE(d.value("a"), std::optional<int>(1));
        d.setValue("a", std::nullopt);
        QCOMPARE(d.value("a"), std::nullopt);
        d.removeValue("absent");
        d.setValue("x", 1);
        d.setValue("y", 2);
        d.setValue("z", 3);
        QCOMPARE(d.contents(), (QHash<QString, int>{{"x", 1}, {"y", 2}, {"z", 3}}));
        d.removeAll();
        QCOMPARE(d.size(), 0);
    }

    void updateIsOneStep()
    {
        ThreadSafeDictionary<int, int> d;
        constexpr int threads = 8, each = 5000;
        QList<QThread *> workers;
        for (int t = 0; t < threads; ++t) {
            workers << QThread::create([&] {
                for (int i = 0; i < each; ++i)
                    d.update(0, [](std::optional<int> &v) { v = v.value_or(0) + 1; });
            });
            workers.last()->start();
        }
        for (QThread *w : workers) {
            QVERIFY(w->wait(20000));
            delete w;
        }
        QCOMPARE(d.value(0), std::optional<int>(threads * each));
    }

    // Readers never see a pair that is half written.
    void readersDuringWrites()
    {
        struct Pair {
            int k = 0;
            int twice = 0;
        };
        ThreadSafeDictionary<int, Pair> d;
        std::atomic<bool> stop{false};
        std::atomic<int> torn{0};
        QList<QThread *> readers;
        for (int t = 0; t < 6; ++t) {
            readers << QThread::create([&] {
                while (!stop) {
                    for (const auto &p : d.contents())
                        if (p.twice != 2 * p.k)
                            ++torn;
                }
            });
            readers.last()->start();
        }
        for (int i = 0; i < 20000; ++i)
            d.setValue(i % 64, Pair{i, 2 * i});
        stop = true;
        for (QThread *r : readers) {
            QVERIFY(r->wait(20000));
            delete r;
        }
        QCOMPARE(torn.load(), 0);
    }
};

QTEST_GUILESS_MAIN(tst_ThreadSafeDictionary)
#include "tst_ThreadSafeDictionary.moc"
