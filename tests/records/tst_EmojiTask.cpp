#include "json/Encoder.h"
#include "records/EmojiTask.h"

#include <QTest>

using superjson::Json;

namespace {

Json J(const char *text)
{
    Json json;
    if (!superjson::parseJSON(QByteArray(text).replace('\'', '"').toStdString(), json))
        qFatal("bad fixture: %s", text);
    return json;
}

QDateTime utc(int y, int mo, int d, int h, int mi, int s)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
}

} // namespace

// The emoji task record as the service sends it and as the app stores it.
class tst_EmojiTask : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fromReply()
    {
        const EmojiTask task = EmojiTask::fromReply(
            J("{'ID':'e_1','UserID':'u_1','RawPrompt':'小猫','ENPrompt':'a kitten','TaskStatus':'RemovingBKG',"
              "'OutputURL':'https://img.test/i/a%20b/public','OutputNoBkgURL':'https://img.test/i/nb/public',"
              "'CreatedTime':'2024-05-01 08:30:00','Extra':1}"));
        QCOMPARE(task.ID, QStringLiteral("e_1"));
        QCOMPARE(task.RawPrompt, QStringLiteral("小猫"));
        QCOMPARE(task.ENPrompt, QStringLiteral("a kitten"));
        QCOMPARE(task.TaskStatus, EmojiTaskStatus::RemovingBKG);
        // An escaped address keeps its escapes.
        QCOMPARE(task.OutputURL->toString(QUrl::FullyEncoded), QStringLiteral("https://img.test/i/a%20b/public"));
        QCOMPARE(task.CreatedTime, utc(2024, 5, 1, 8, 30, 0));
        QCOMPARE(task.EmojiError, std::nullopt);
    }

    // What the lenient read falls back to, field by field.
    void replyDefaults_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("processing");
        QTest::addColumn<bool>("createdNow");
        QTest::newRow("empty") << QByteArray("{}") << true << true;
        QTest::newRow("state in lower case") << QByteArray("{'TaskStatus':'done'}") << true << true;
        QTest::newRow("state as number") << QByteArray("{'TaskStatus':3}") << true << true;
        QTest::newRow("known state") << QByteArray("{'TaskStatus':'Failed'}") << false << true;
        QTest::newRow("date with T and Z") << QByteArray("{'CreatedTime':'2024-05-01T08:30:00Z'}") << true << true;
        QTest::newRow("date in the service's form") << QByteArray("{'CreatedTime':'2024-05-01 08:30:00'}") << true << false;
    }
    void replyDefaults()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, processing);
        QFETCH(bool, createdNow);
        const QDateTime before = QDateTime::currentDateTimeUtc();
        const EmojiTask task = EmojiTask::fromReply(J(reply.constData()));
        QCOMPARE(task.TaskStatus == EmojiTaskStatus::processing, processing);
        QCOMPARE(task.CreatedTime >= before, createdNow);
        QCOMPARE(task.ID.size(), 36);
    }

    void freshIDs()
    {
        QVERIFY(EmojiTask::fromReply(J("{}")).ID != EmojiTask::fromReply(J("{}")).ID);
    }

    void storedForm()
    {
        EmojiTask task = EmojiTask::fromReply(J("{'ID':'e_2','TaskStatus':'Done','OutputURL':'https://img.test/o',"
                                                "'CreatedTime':'2024-05-01 08:30:00'}"));
        const std::optional<EmojiTask> back = EmojiTask::fromStored(task.toStored());
        QVERIFY(back);
        QCOMPARE(*back, task);
        QCOMPARE(back->CreatedTime, task.CreatedTime);

        // The strict reader wants the four texts, a known state and the date.
        Json missing = task.toStored();
        missing.erase("RawPrompt");
        QVERIFY(!EmojiTask::fromStored(missing));
        Json badState = task.toStored();
        badState["TaskStatus"] = "done";
        QVERIFY(!EmojiTask::fromStored(badState));
        Json noDate = task.toStored();
        noDate.erase("CreatedTime");
        QVERIFY(!EmojiTask::fromStored(noDate));
    }

    void equality()
    {
        const auto t = [](const char *json) { return EmojiTask::fromReply(J(json)); };
        const EmojiTask base = t("{'ID':'e','TaskStatus':'Done','OutputURL':'https://x.test/o','RawPrompt':'a'}");
        QCOMPARE(base, t("{'ID':'e','TaskStatus':'Done','OutputURL':'https://x.test/o','RawPrompt':'b','UserID':'v'}"));
        QVERIFY(!(base == t("{'ID':'e','TaskStatus':'Failed','OutputURL':'https://x.test/o'}")));
        QVERIFY(!(base == t("{'ID':'e','TaskStatus':'Done','OutputURL':'https://x.test/o','EmojiError':'x'}")));
        QVERIFY(!(base == t("{'ID':'e','TaskStatus':'Done','OutputURL':'https://x.test/o','OutputNoBkgURL':'https://x.test/n'}")));
        // Equal records hash alike; the hash sees the ID alone.
        QCOMPARE(qHash(base), qHash(t("{'ID':'e','TaskStatus':'Failed'}")));
    }

    void statusTexts()
    {
        QCOMPARE(emojiTaskStatusFromRaw(QStringLiteral("RemovingBKG")), EmojiTaskStatus::RemovingBKG);
        QCOMPARE(emojiTaskStatusFromRaw(QStringLiteral("removingbkg")), std::nullopt);
        QCOMPARE(rawValue(EmojiTaskStatus::InQueue), QStringLiteral("InQueue"));
        QCOMPARE(titleKey(EmojiTaskStatus::Failed), QStringLiteral("失败"));
        QCOMPARE(symbolName(EmojiTaskStatus::RemovingBKG), QStringLiteral("eraser"));
    }
};

QTEST_GUILESS_MAIN(tst_EmojiTask)
#include "tst_EmojiTask.moc"
