/*
 * Puts the local service process under concurrent HTTP load and checks two things: that answers
 * carry the status each request should get, and that the process's resident memory stays within a
 * bound. initTestCase starts one service that both tests share, and takes from it the thumbnail
 * path that the request mix needs. Each test hands mixed() to runLoad, which pairs a request with
 * its expected status and tallies the mismatches.
 */
#include "ServiceClient.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QTest>

#include <functional>
#include <vector>

// Runs `total` GET requests, counting the answers that were not the expected status.
struct LoadResult {
    int done = 0;
    // Counts only replies that reach the finish callback, so the tests compare done with the total
    // as well.
    int wrong = 0;
    qint64 elapsedMs = 0;
};

static LoadResult runLoad(int total, int clients, int inFlight,
                          const std::function<std::pair<QNetworkRequest, int>(int)>& make)
{
    LoadResult result;
    // Sized up front because the start callback writes a slot by request index and the finish
    // callback reads the same slot, so replies may finish in any order.
    std::vector<int> expected(size_t(total), 0);
    QElapsedTimer timer;
    timer.start();
    result.done = runConcurrently(
        total, clients, inFlight,
        [&](QNetworkAccessManager& manager, int i) {
            auto [request, status] = make(i);
            expected[size_t(i)] = status;
            return manager.get(request);
        },
        [&](int i, QNetworkReply* reply) {
            reply->readAll();
            // A reply without an HTTP status gives an invalid attribute, which toInt() turns into
            // 0. That matches none of the expected codes and counts as wrong.
            if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != expected[size_t(i)])
                ++result.wrong;
        });
    result.elapsedMs = timer.elapsed();
    return result;
}

class tst_LocalServiceLoad : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void concurrentRequestsAllSucceed();
    void memoryStaysFlat();

private:
    QNetworkRequest request(const QString& path) const;
    std::pair<QNetworkRequest, int> mixed(int i) const;

    LocalServiceProcess m_service{{"--quiet"}};
    QString m_thumbnail;
};

void tst_LocalServiceLoad::initTestCase()
{
    QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
    ServiceClient client(&m_service);
    const Answer templates = client.get("/getJINListByCategory?jin_cat_name=%E6%B5%B7%E6%BB%A9");
    m_thumbnail = templates.data().toArray().first().toObject().value("image_url").toString();
    // For example, "/public/a.jpg" becomes "/thumbnail/a.jpg". The request below proves the path
    // answers 200 before the mix relies on it.
    m_thumbnail.replace("/public", "/thumbnail");
    QVERIFY(client.get(m_thumbnail, QByteArray()).status == 200);
}

QNetworkRequest tst_LocalServiceLoad::request(const QString& path) const
{
    // m_thumbnail comes from the service's own data and may be an absolute URL, which is used as
    // it stands; other paths are resolved against the running service.
    QNetworkRequest request(path.startsWith("http") ? QUrl(path) : m_service.url(path));
    request.setRawHeader("Authorization", QByteArray("Bearer ") + LocalServiceProcess::devToken);
    request.setRawHeader("Content-Type", "application/json");
    request.setRawHeader("Cookie", "tvx_sid=1;tvx_region=local;");
    return request;
}

// A mix of what the app asks for most: account, lists, a picture, and a few mistakes.
std::pair<QNetworkRequest, int> tst_LocalServiceLoad::mixed(int i) const
{
    // Eight consecutive indexes hit each case once, so 200 requests give 25 of each, including 25
    // that must answer 400 and 25 that must answer 404.
    switch (i % 8) {
    case 0: return {request("/user"), 200};
    case 1: return {request("/getAllCategories"), 200};
    case 2: return {request("/tasks?limit=20&offset=0"), 200};
    case 3: return {request(m_thumbnail), 200};
    case 4: return {request("/getJINListByCategory?jin_cat_name=%E6%B5%B7%E6%BB%A9&limit=20&offset=0"), 200};
    case 5: return {request("/publicEmojis?limit=20&offset=0"), 200};
    case 6: return {request("/tasks?offset=abc"), 400};
    default: return {request("/nothing"), 404};
    }
}

void tst_LocalServiceLoad::concurrentRequestsAllSucceed()
{
    // 8 clients, each with all of its 25 requests in flight at once.
    const LoadResult result = runLoad(200, 8, 25, [this](int i) { return mixed(i); });
    qInfo("200 concurrent requests from 8 clients: %d answered, %d wrong, %lld ms", result.done, result.wrong,
          result.elapsedMs);
    QCOMPARE(result.done, 200);
    QCOMPARE(result.wrong, 0);
}

void tst_LocalServiceLoad::memoryStaysFlat()
{
    // Warm up, so caches and pools of the first requests are not counted as growth.
    const LoadResult warmUp = runLoad(1000, 8, 4, [this](int i) { return mixed(i); });
    QCOMPARE(warmUp.wrong, 0);
    const qint64 before = residentKiB(m_service.pid());
    // Without a real first reading the difference below would mean nothing.
    QVERIFY(before > 0);
    const LoadResult load = runLoad(10000, 8, 4, [this](int i) { return mixed(i); });
    const qint64 after = residentKiB(m_service.pid());
    qInfo("service RSS: %lld KiB after 1000 warm-up requests, %lld KiB after 10000 more "
          "(%lld ms, %d wrong)", before, after, load.elapsedMs, load.wrong);
    QCOMPARE(load.done, 10000);
    QCOMPARE(load.wrong, 0);
    // The readings are in KiB, so the limit is 12288 KiB, or about 1.2 KiB for each of the 10000
    // requests; a steady leak above that fails.
    QVERIFY2(after - before < 12 * 1024, "the service grew by more than 12 MiB over 10000 requests");
}

// A core application is enough here: the network classes need an event loop but no GUI.
QTEST_GUILESS_MAIN(tst_LocalServiceLoad)
#include "tst_LocalServiceLoad.moc"
