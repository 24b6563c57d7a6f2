/*
 * Checks the text helpers of kit against short literal strings, with the stress on two ways of
 * counting: by whole characters and by UTF-16 units. Qt Test calls the private slots one after
 * another, and a slot whose name ends in _data first fills the table that the slot of the same
 * name reads row by row. The slots share no state, so each can be run alone.
 */
#include "AppBasic/StringUtilities.h"

#include <QTest>

using namespace kit;

class tst_StringUtilities : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void ranges()
    {
        const QString emoji = QString::fromUcs4(U"\U0001F600");
        // The emoji is one character but two UTF-16 units, a surrogate pair, so the converted
        // range has length 2.
        QCOMPARE(nsRange(emoji, TextRange{0, emoji.size()}), (UTF16Range{0, 2}));
        QCOMPARE(range(emoji, 0, 2), std::optional<TextRange>(TextRange{0, 2}));
        QCOMPARE(range(emoji, 1, 1), std::nullopt); // inside the surrogate pair
        QCOMPARE(range(QStringLiteral("e\u0301x"), 1, 1), std::nullopt); // inside a combined character
        QCOMPARE(range(QStringLiteral("abc"), 2, 2), std::nullopt); // past the end
        QCOMPARE(range(QStringLiteral("abc"), 1, -1), std::nullopt);
    }

    void substrings_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("expected");
        // Both ends are clamped to the text and the upper one is exclusive: -2 to 3 becomes 0 to
        // 3, which gives "abc".
        QTest::newRow("negative from") << "abcdef" << -2 << 3 << "abc";
        QTest::newRow("to past the end") << "abcdef" << 2 << 10 << "cdef";
        QTest::newRow("from past the end") << "abcdef" << 9 << 12 << "";
        QTest::newRow("to before from") << "abcdef" << 4 << 2 << "";
        // Counted in UTF-16 units, 1 to 2 would cut the surrogate pair and return half of it.
        QTest::newRow("by characters") << QString::fromUcs4(U"a\U0001F600b") << 1 << 2 << QString::fromUcs4(U"\U0001F600");
    }
    void substrings()
    {
        QFETCH(QString, text);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, expected);
        QCOMPARE(substring(text, from, to), expected);
    }

    void otherSubstrings()
    {
        QCOMPARE(substringFrom(QStringLiteral("abcdef"), -1), QStringLiteral("abcdef"));
        QCOMPARE(substringFrom(QStringLiteral("abcdef"), 4), QStringLiteral("ef"));
        QCOMPARE(substringFrom(QStringLiteral("abc"), 7), QString());
        QCOMPARE(substringAt(QStringLiteral("abcdef"), 1, 3), QStringLiteral("bcd"));
        QCOMPARE(substringAt(QStringLiteral("abcdef"), 4, 10), QStringLiteral("ef"));
        // Start -3 plus length 2 ends at -1, still before the text, so nothing is left.
        QCOMPARE(substringAt(QStringLiteral("abcdef"), -3, 2), QString());
    }

    void trimming_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("spaces and breaks") << " \t\n x y \r\n" << "x y";
        QTest::newRow("no-break and ideographic spaces") << "\u00A0\u3000x\u2029" << "x";
        // White space is not stripped a second time once the control character is gone, so the two
        // spaces behind it survive.
        QTest::newRow("control first keeps the spaces behind it") << "\u0001  x" << "  x";
        QTest::newRow("format characters") << "\u200Bx\uFEFF" << "x";
        QTest::newRow("only white space") << "  \n" << "";
    }
    void trimming()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(trimmed(text), expected);
    }

    void prefixes()
    {
        QCOMPARE(prefixWords(QStringLiteral("a b c"), 2), QStringLiteral("a b"));
        QCOMPARE(prefixWords(QStringLiteral("a b c"), 9), QStringLiteral("a b c"));
        QCOMPARE(prefixWords(QStringLiteral("a  b"), 2), QStringLiteral("a ")); // an empty word between two spaces
        // Without a space to split at, the count applies to characters instead of words.
        QCOMPARE(prefixWords(QStringLiteral("abcdef"), 2), QStringLiteral("ab"));
        QCOMPARE(prefixWords(QStringLiteral("abcdef"), -1), QString());
    }

    void keyValues()
    {
        const QString spaced = QStringLiteral("a=b; c=d");
        const auto two = keyValueMatches(spaced);
        QCOMPARE(two.size(), 2);
        QCOMPARE(spaced.mid(two[0].key.location, two[0].key.length), QStringLiteral("a"));
        QCOMPARE(spaced.mid(two[1].key.location, two[1].key.length), QStringLiteral("c"));
        QCOMPARE(spaced.mid(two[1].value.location, two[1].value.length), QStringLiteral("d"));

        // With no space after the semicolon the text does not split into pairs: all that stands
        // before the last equals sign becomes the key.
        const QString packed = QStringLiteral("a=b;c=d");
        const auto one = keyValueMatches(packed);
        QCOMPARE(one.size(), 1);
        QCOMPARE(packed.mid(one[0].key.location, one[0].key.length), QStringLiteral("a=b;c"));
        QCOMPARE(packed.mid(one[0].value.location, one[0].value.length), QStringLiteral("d"));
        QCOMPARE(one[0].whole, (UTF16Range{0, 7}));
    }

    void randomEmojiStaysInItsBlock()
    {
        for (int i = 0; i < 10000; ++i) {
            // toUcs4 joins a surrogate pair into one code point, so size 1 holds for characters
            // outside the 16-bit range too.
            const auto points = randomEmoji().toUcs4();
            QCOMPARE(points.size(), 1);
            QVERIFY(points[0] >= 0x1F300 && points[0] <= 0x1F3F0);
        }
    }

    void errorsAndNames()
    {
        QCOMPARE(toNotificationName(QStringLiteral("go_to_tasks")), toNotificationName(QStringLiteral("go_to_tasks")));
        try {
            throw TextError(QStringLiteral("坏了"));
        } catch (const TextError &e) {
            QCOMPARE(e.failureReason, QStringLiteral("坏了"));
            // what() returns plain bytes, and the Chinese text only survives the round trip if
            // they are UTF-8.
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("坏了"));
        }
    }
};

QTEST_GUILESS_MAIN(tst_StringUtilities)
#include "tst_StringUtilities.moc"
