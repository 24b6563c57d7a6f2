/*
 * Checks a dictionary shared between threads, first from one thread and then under load. The
 * single-threaded slots pin down what reads, writes, positions and iterators return, including
 * positions that outlive their key. The threaded slots store values that obey a simple arithmetic
 * rule, let workers count violations in an atomic, and compare that count on the test thread once
 * the workers have been joined. The locals are captured by reference, so the joins also keep them
 * alive for as long as the workers use them.
 */
#include "AppBasic/ThreadSafeDictionary.h"

#include <QTest>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <iterator>
#include <ranges>

using Dictionary = ThreadSafeDictionary<QString, int>;
using Contents = QHash<QString, int>;
// These fail at compile time if the iterator stops fitting the standard range algorithms;
// single-pass reading over a const dictionary is all that is asked for.
static_assert(std::input_iterator<Dictionary::const_iterator>);
static_assert(std::ranges::input_range<const Dictionary>);

class tst_ThreadSafeDictionary : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void readsSeeWritesAndNothingRemoves()
    {
        Dictionary d;
        QVERIFY(d.isEmpty());
        QVERIFY(d.contents().isEmpty());
        d.setValue("a", 1);
        QCOMPARE(d.value("a"), std::optional<int>(1));
        // Writing nullopt removes the key, so the entry must not come back as a stored empty
        // value.
        d.setValue("a", std::nullopt);
        QCOMPARE(d.value("a"), std::nullopt);
        // Removing an absent key must change nothing; the comparison of the full contents below
        // would show a stray entry.
        d.removeValue("absent");
        d.setValue("x", 1);
        d.setValue("y", 2);
        d.setValue("z", 3);
        QCOMPARE(d.contents(), (QHash<QString, int>{{"x", 1}, {"y", 2}, {"z", 3}}));
        d.removeAll();
        QCOMPARE(d.size(), 0);
    }

    // Walking by positions, by iterators and with the standard algorithms visits each element once.
    void walksVisitEveryElement_data()
    {
        QTest::addColumn<Contents>("contents");
        QTest::newRow("empty") << QHash<QString, int>{};
        QTest::newRow("one") << QHash<QString, int>{{"a", 1}};
        QTest::newRow("three") << QHash<QString, int>{{"x", 1}, {"y", 2}, {"z", 3}};
        QHash<QString, int> many;
        for (int i = 0; i < 200; ++i)
            many.insert(QString::number(i), i);
        QTest::newRow("two hundred") << many;
    }
    void walksVisitEveryElement()
    {
        // The alias is needed here: the comma in QHash<QString, int> would split the macro's
        // arguments.
        QFETCH(Contents, contents);
        const Dictionary d(contents);
        QCOMPARE(d.startIndex() == d.endIndex(), contents.isEmpty());
        QCOMPARE(d.begin() == d.end(), contents.isEmpty());

        QHash<QString, int> byPosition;
        for (auto p = d.startIndex(); p != d.endIndex(); p = d.indexAfter(p)) {
            const auto element = d.element(p);
            QVERIFY(element);
            // Inserting a repeated key would silently overwrite the first one, so a double visit
            // has to be caught before the insert.
            QVERIFY(!byPosition.contains(element->key));
            byPosition.insert(element->key, element->value);
        }
        QCOMPARE(byPosition, contents);
        // The end position is harmless to use: it reads nothing and its successor is itself.
        QCOMPARE(d.element(d.endIndex()), std::nullopt);
        QCOMPARE(d.indexAfter(d.endIndex()), d.endIndex());

        QHash<QString, int> byIterator;
        for (const auto &[key, value] : d)
            byIterator.insert(key, value);
        QCOMPARE(byIterator, contents);
        // byIterator would hide repeated keys, so a second walk compares the number of steps as
        // well.
        QCOMPARE(std::ranges::distance(d), contents.size());
        // An empty hash has no first key to read, so a key that cannot be found stands in and the
        // search must reach the end.
        const QString wanted = contents.isEmpty() ? QStringLiteral("none") : contents.cbegin().key();
        const auto found = std::ranges::find_if(d, [&](const Dictionary::Element &e) { return e.key == wanted; });
        QCOMPARE(found == d.end(), contents.isEmpty());
        if (found != d.end())
            QCOMPARE(found->value, contents.value(wanted));
    }

    // A position whose key a write removed reads nothing and steps to the end; one whose key stays
    // reads the current value.
    void stalePositions()
    {
        // The hash order is not fixed, so the keys are taken from the positions instead of being
        // assumed.
        Dictionary d({{"a", 1}, {"b", 2}, {"c", 3}});
        const auto first = d.startIndex();
        const auto second = d.indexAfter(first);
        const QString firstKey = d.element(first)->key;
        const QString secondKey = d.element(second)->key;
        d.setValue(secondKey, 20);
        QCOMPARE(d.element(second), (std::optional<Dictionary::Element>{{secondKey, 20}}));
        d.removeValue(firstKey);
        QCOMPARE(d.element(first), std::nullopt);
        // Two entries remain, yet the step goes to the end: without its key the position has no
        // place to continue from.
        QCOMPARE(d.indexAfter(first), d.endIndex());
        auto it = d.begin();
        d.removeValue(it->key);
        QCOMPARE(it->key.isEmpty(), false); // the iterator keeps what it read
        // Stepping needs the key in the dictionary, so the iterator ends here although one entry
        // is still stored.
        ++it;
        QVERIFY(it == d.end());
        d.removeAll();
        QCOMPARE(d.startIndex(), d.endIndex());
        QCOMPARE(d.element(second), std::nullopt);
    }

    // Walks that run while another thread writes end, and only ever see whole elements.
    void walksDuringWrites()
    {
        Dictionary d;
        std::atomic<bool> stop{false};
        std::atomic<int> torn{0};
        QList<QThread *> walkers;
        for (int t = 0; t < 4; ++t) {
            walkers << QThread::create([&] {
                while (!stop) {
                    // The writer stores i under the key i % 64, for example 71 under "7", so a key
                    // that does not match its value means a mixed-up element.
                    for (const auto &[key, value] : d)
                        if (key != QString::number(value % 64))
                            ++torn;
                    // Another thread may remove the key between finding the position and reading
                    // it, so an empty element is expected here and is not counted as torn.
                    for (auto p = d.startIndex(); p != d.endIndex(); p = d.indexAfter(p))
                        if (const auto e = d.element(p); e && e->key != QString::number(e->value % 64))
                            ++torn;
                }
            });
            walkers.last()->start();
        }
        for (int i = 0; i < 4000; ++i) {
            // Every seventh step removes instead of writing, for example i = 70 removes "10", so
            // walkers also meet positions whose key has vanished.
            if (i % 7 == 0)
                d.removeValue(QString::number((i / 7) % 64));
            else
                d.setValue(QString::number(i % 64), i);
        }
        // The walkers loop until this is set, so it has to come before the waits.
        stop = true;
        for (QThread *w : walkers) {
            QVERIFY(w->wait(20000));
            delete w;
        }
        QCOMPARE(torn.load(), 0);
    }

    void updateIsOneStep()
    {
        ThreadSafeDictionary<int, int> d;
        constexpr int threads = 8, each = 5000;
        QList<QThread *> workers;
        for (int t = 0; t < threads; ++t) {
            workers << QThread::create([&] {
                // The whole read, add and store must happen under one lock; if two threads read
                // the same old value, one increment would be lost. The first call finds no value
                // and starts from 0.
                for (int i = 0; i < each; ++i)
                    d.update(0, [](std::optional<int> &v) { v = v.value_or(0) + 1; });
            });
            workers.last()->start();
        }
        for (QThread *w : workers) {
            QVERIFY(w->wait(20000));
            delete w;
        }
        // 8 threads times 5000 increments make 40000; a smaller number means lost updates.
        QCOMPARE(d.value(0), std::optional<int>(threads * each));
    }

    // Readers never see a pair that is half written.
    void readersDuringWrites()
    {
        // The rule twice == 2 * k ties both fields together, so a reader that sees fields from two
        // different writes can tell.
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
        // Only 64 keys are used, so nearly all of the 20000 writes replace a pair that readers may
        // be looking at.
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
