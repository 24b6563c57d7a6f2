#include "platform/Updater.h"
#include "platform/VersionUpdateTool.h"

#include <QJsonArray>
#include <QTest>

#include <limits>

namespace {

// Fixtures are written with ' for ".
QByteArray J(const char *text)
{
    return QByteArray(text).replace('\'', '"');
}

QJsonObject replyDated(const QString &date, const QString &version = QStringLiteral("1.0.0"))
{
    QJsonObject record{{"version", version}};
    if (!date.isNull())
        record.insert(QStringLiteral("currentVersionReleaseDate"), date);
    return QJsonObject{{"results", QJsonArray{record}}};
}

} // namespace

class tst_VersionUpdateTool : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void componentValue_data()
    {
        QTest::addColumn<QString>("component");
        QTest::addColumn<int>("value");
        QTest::newRow("digits") << "12" << 12;
        QTest::newRow("trailing letters") << "3b" << 3;
        QTest::newRow("leading letter") << "b3" << 0;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("white space, sign") << "  +7" << 7;
        QTest::newRow("negative") << "-2" << -2;
        QTest::newRow("too large") << "99999999999" << std::numeric_limits<int>::max();
        QTest::newRow("too small") << "-99999999999" << std::numeric_limits<int>::min();
        QTest::newRow("leading zeros") << "007" << 7;
    }
    void componentValue()
    {
        QFETCH(QString, component);
        QFETCH(int, value);
        QCOMPARE(VersionUpdateTool::componentValue(component), value);
    }

    // (store, running) → which way they differ.
    void comparison_data()
    {
        QTest::addColumn<QString>("store");
        QTest::addColumn<QString>("running");
        QTest::addColumn<bool>("needUpdate");
        QTest::addColumn<bool>("review");
        QTest::newRow("1.2 = 1.2.0") << "1.2" << "1.2.0" << false << false;
        QTest::newRow("1.10 > 1.9") << "1.10" << "1.9" << true << false;
        QTest::newRow("2.0 > 1.99.99") << "2.0" << "1.99.99" << true << false;
        QTest::newRow("3b = 3") << "3b" << "3" << false << false;
        QTest::newRow("b3 < 1") << "b3" << "1" << false << true;
        QTest::newRow("no store version") << "" << "1.0.0" << false << true;
        QTest::newRow("both empty") << "" << "" << false << false;
        QTest::newRow("store behind") << "1.0.0" << "1.0.1" << false << true;
        QTest::newRow("equal") << "1.0.0" << "1.0.0" << false << false;
        QTest::newRow("first difference decides") << "1.2.0" << "1.1.9" << true << false;
    }
    void comparison()
    {
        QFETCH(QString, store);
        QFETCH(QString, running);
        QFETCH(bool, needUpdate);
        QFETCH(bool, review);
        QCOMPARE(VersionUpdateTool::isNeedUpdate(store, running), needUpdate);
        QCOMPARE(VersionUpdateTool::isReview(store, running), review);
    }

    // (China reply's date, global reply's date) → whether the China reply is chosen.
    void storefront_data()
    {
        QTest::addColumn<QString>("china");
        QTest::addColumn<QString>("global");
        QTest::addColumn<bool>("chinaChosen");
        QTest::newRow("China later") << "2024-05-02T08:00:00Z" << "2024-05-01T23:00:00Z" << true;
        QTest::newRow("the same day") << "2024-05-01T20:00:00Z" << "2024-05-01T01:00:00Z" << false;
        QTest::newRow("China earlier") << "2024-04-30T08:00:00Z" << "2024-05-01T08:00:00Z" << false;
        QTest::newRow("China without a date") << QString() << "2024-05-01T08:00:00Z" << false;
        QTest::newRow("China's date without T") << "2024-05-09" << "2024-05-01T08:00:00Z" << false;
        QTest::newRow("China's date unreadable") << "May 9T10" << "2024-05-01T08:00:00Z" << false;
        QTest::newRow("only China dated") << "2024-05-02T08:00:00Z" << QString() << false;
        QTest::newRow("single digits") << "2024-5-10T08:00:00Z" << "2024-05-09T08:00:00Z" << true;
    }
    void storefront()
    {
        QFETCH(QString, china);
        QFETCH(QString, global);
        QFETCH(bool, chinaChosen);
        const QJsonObject cn = replyDated(china, QStringLiteral("cn"));
        const QJsonObject all = replyDated(global, QStringLiteral("global"));
        QCOMPARE(&VersionUpdateTool::getNewDic(cn, all) == &cn, chinaChosen);
    }

    void releaseDate()
    {
        QCOMPARE(VersionUpdateTool::get_currentVersionReleaseDate(replyDated(QStringLiteral("2024-05-01T08:00:00Z"))),
                 QStringLiteral("2024-05-01T08:00:00Z"));
        QCOMPARE(VersionUpdateTool::get_currentVersionReleaseDate(QJsonObject{{"results", QJsonArray()}}), QString());
        QCOMPARE(VersionUpdateTool::get_currentVersionReleaseDate(QJsonObject()), QString());
    }

    void feedAddress_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("https") << "https://updates.example.test/tovix/feed.json" << true;
        QTest::newRow("http elsewhere") << "http://updates.example.test/feed.json" << false;
        QTest::newRow("http loopback") << "http://127.0.0.1:8787/updates/feed.json" << true;
        QTest::newRow("http loopback v6") << "http://[::1]:8787/updates/feed.json" << true;
        QTest::newRow("http localhost") << "http://localhost:8787/updates/feed.json" << true;
        QTest::newRow("http lookalike") << "http://127.0.0.1.example.test/feed.json" << false;
        QTest::newRow("file") << "file:///tmp/feed.json" << false;
        QTest::newRow("no host") << "https:///feed.json" << false;
        QTest::newRow("with a password") << "https://user:secret@updates.example.test/feed.json" << false;
        QTest::newRow("empty") << "" << false;
    }
    void feedAddress()
    {
        QFETCH(QString, address);
        QFETCH(bool, accepted);
        const QUrl url(address, QUrl::StrictMode);
        QCOMPARE(Updater::isAcceptableFeedAddress(url), accepted);
        Updater updater;
        updater.setFeedURL(url);
        QCOMPARE(updater.canCheckForUpdates(), accepted);
    }

    // A feed body against the running version 1.2.0.
    void evaluate_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<UpdateCheckResult::Kind>("kind");
        QTest::addColumn<QString>("version");
        using Kind = UpdateCheckResult::Kind;
        QTest::newRow("newer") << J("{'results':[{'version':'1.3.0','releaseNotes':'n','trackViewUrl':'https://x.test/r'}]}")
                               << Kind::newer << "1.3.0";
        QTest::newRow("same") << J("{'results':[{'version':'1.2'}]}") << Kind::upToDate << "1.2";
        QTest::newRow("older") << J("{'results':[{'version':'1.1.9'}]}") << Kind::upToDate << "1.1.9";
        QTest::newRow("not JSON") << J("{'results':[{'version':") << Kind::malformed << "";
        QTest::newRow("an array") << QByteArray("[]") << Kind::malformed << "";
        QTest::newRow("no results") << J("{'resultCount':0}") << Kind::malformed << "";
        QTest::newRow("empty results") << J("{'results':[]}") << Kind::malformed << "";
        QTest::newRow("no version") << J("{'results':[{'releaseNotes':'n'}]}") << Kind::malformed << "";
        QTest::newRow("version not text") << J("{'results':[{'version':2}]}") << Kind::malformed << "";
        QTest::newRow("a later release listed second")
            << J("{'results':[{'version':'1.2.0','currentVersionReleaseDate':'2024-05-01T00:00:00Z'},{'version':'1.4.0','currentVersionReleaseDate':'2024-06-01T00:00:00Z'}]}")
            << Kind::newer << "1.4.0";
        QTest::newRow("the same day keeps the first")
            << J("{'results':[{'version':'1.2.0','currentVersionReleaseDate':'2024-05-01T00:00:00Z'},{'version':'1.4.0','currentVersionReleaseDate':'2024-05-01T09:00:00Z'}]}")
            << Kind::upToDate << "1.2.0";
    }
    void evaluate()
    {
        QFETCH(QByteArray, body);
        QFETCH(UpdateCheckResult::Kind, kind);
        QFETCH(QString, version);
        const UpdateCheckResult result = Updater::evaluate(body, QStringLiteral("1.2.0"));
        QCOMPARE(result.kind, kind);
        QCOMPARE(result.version, version);
        if (kind == UpdateCheckResult::Kind::malformed)
            QVERIFY(!result.detail.isEmpty());
    }
};

QTEST_GUILESS_MAIN(tst_VersionUpdateTool)
#include "tst_VersionUpdateTool.moc"
