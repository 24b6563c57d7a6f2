/*
 * Checks reading and writing of the service's date texts in four layouts: normal, SSS, ssZ and
 * ssz. Each row of reads_data() names a layout, which pick() turns into the transform's own
 * constant, and reads() parses the text and formats it back. The other tests go through the
 * transforms' JSON functions. Expected dates are built in UTC by utc(), while the process zone is
 * meant to differ, so a mix-up of the two changes the result.
 */
#include "NetworkKit/DateTransforms.h"

#include <QTest>
#include <QTimeZone>

#include <nlohmann/json.hpp>

// Runs under TZ=America/New_York, so a read in local time would show.
class tst_DateTransforms : public QObject
{
    Q_OBJECT

    static QDateTime utc(int y, int mo, int d, int h, int mi, int s, int ms = 0)
    {
        return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), QTimeZone::utc());
    }

private Q_SLOTS:
    void initTestCase()
    {
        // In a UTC process local and UTC readings agree and the tests below would prove little. A
        // failure here stops the whole run.
        QVERIFY(QDateTime::currentDateTime().offsetFromUtc() != 0); // the zone really is not UTC
    }

    void reads_data()
    {
        QTest::addColumn<QString>("transform");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("date"); // invalid: no date
        QTest::newRow("normal") << "normal" << "2024-01-02 03:04:05" << utc(2024, 1, 2, 3, 4, 5);
        // Inside New York's spring-forward gap: a local-time step would lose it.
        QTest::newRow("normal in a DST gap") << "normal" << "2024-03-10 02:30:00" << utc(2024, 3, 10, 2, 30, 0);
        QTest::newRow("normal rejects T") << "normal" << "2024-01-02T03:04:05" << QDateTime();
        // Fields have a fixed width: month, day and hour need their leading zero.
        QTest::newRow("normal rejects short fields") << "normal" << "2024-1-2 3:04:05" << QDateTime();
        QTest::newRow("normal rejects trailing space") << "normal" << "2024-01-02 03:04:05 " << QDateTime();
        QTest::newRow("normal rejects 13th month") << "normal" << "2024-13-02 03:04:05" << QDateTime();
        QTest::newRow("normal rejects 30 February") << "normal" << "2024-02-30 03:04:05" << QDateTime();
        // The year is in full-width digits, which Unicode counts as digits but the layout does not
        // accept.
        QTest::newRow("normal rejects other digits") << "normal" << "２０２４-01-02 03:04:05" << QDateTime();
        QTest::newRow("SSS read as UTC") << "SSS" << "2024-01-02T03:04:05.678Z" << utc(2024, 1, 2, 3, 4, 5, 678);
        QTest::newRow("SSS needs milliseconds") << "SSS" << "2024-01-02T03:04:05Z" << QDateTime();
        QTest::newRow("SSS rejects one digit") << "SSS" << "2024-01-02T03:04:05.6Z" << QDateTime();
        QTest::newRow("SSS needs its Z") << "SSS" << "2024-01-02T03:04:05.678" << QDateTime();
        QTest::newRow("ssZ") << "ssZ" << "2024-01-02T03:04:05Z" << utc(2024, 1, 2, 3, 4, 5);
        // The case of the last letter matters: ssZ takes only "Z" and ssz is the layout for "z".
        QTest::newRow("ssZ rejects z") << "ssZ" << "2024-01-02T03:04:05z" << QDateTime();
        QTest::newRow("ssz") << "ssz" << "2024-01-02T03:04:05z" << utc(2024, 1, 2, 3, 4, 5);
    }
    void reads()
    {
        QFETCH(QString, transform);
        QFETCH(QString, text);
        QFETCH(QDateTime, date);
        const ServiceDateLayout layout = pick(transform);
        const auto read = parseServiceDate(text, layout);
        // An invalid expected date stands for "must be refused", so both sides have to agree on
        // whether there is a date.
        QCOMPARE(read.has_value(), date.isValid());
        if (date.isValid()) {
            QCOMPARE(*read, date);
            // QDateTime compares moments in time, so an equal date could still be held in local
            // time; the spec is checked separately.
            QCOMPARE(read->timeSpec(), Qt::UTC);
            QCOMPARE(formatServiceDate(*read, layout), text); // round trip
        }
    }

    void onlyTextsAreDates()
    {
        using T = ISO8601NormalDateTransform;
        QCOMPARE(T::transformFromJSON(nlohmann::json("2024-01-02 03:04:05")), std::optional(utc(2024, 1, 2, 3, 4, 5)));
        // A number is refused even when its digits look like a date, and so are null and booleans.
        QVERIFY(!T::transformFromJSON(nlohmann::json(20240102)));
        QVERIFY(!T::transformFromJSON(nlohmann::json(nullptr)));
        QVERIFY(!T::transformFromJSON(nlohmann::ordered_json(true)));
        QVERIFY(!T::transformToJSON(std::nullopt));
    }

    void writesInUTC()
    {
        // A local date is written as its UTC wall time, ending in the layout's own letter.
        const QDateTime local(QDate(2024, 1, 1), QTime(22, 4, 5), Qt::LocalTime);
        // In January New York is five hours behind UTC, so 22:04:05 on the 1st becomes 03:04:05 on
        // the 2nd.
        QCOMPARE(ISO8601NormalDateTransform::transformToJSON(local), std::optional<QString>("2024-01-02 03:04:05"));
        QCOMPARE(ISO8601sszDateTransform::transformToJSON(local), std::optional<QString>("2024-01-02T03:04:05z"));
        QCOMPARE(ISO8601ssZDateTransform::transformToJSON(local), std::optional<QString>("2024-01-02T03:04:05Z"));
        // This layout writes its milliseconds even when they are zero.
        QCOMPARE(ISO8601SSSDateTransform::transformToJSON(local), std::optional<QString>("2024-01-02T03:04:05.000Z"));
    }

private:
    static ServiceDateLayout pick(const QString &name)
    {
        if (name == QLatin1String("SSS"))
            return ISO8601SSSDateTransform::layout;
        if (name == QLatin1String("ssz"))
            return ISO8601sszDateTransform::layout;
        if (name == QLatin1String("ssZ"))
            return ISO8601ssZDateTransform::layout;
        // Every other name ends up here, so a mistyped transform in a row would be tested as
        // "normal".
        return ISO8601NormalDateTransform::layout;
    }
};

QTEST_GUILESS_MAIN(tst_DateTransforms)
#include "tst_DateTransforms.moc"
