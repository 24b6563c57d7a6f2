/*
 * Checks that imageVariant() replaces a trailing thumbnail, medium or public path segment of an
 * image address with the requested one, and appends it when the path ends in something else. A
 * data table feeds one test body that compares whole addresses, so host, query and fragment are
 * checked too. A second test covers the three named functions and the invalid addresses that give
 * no result.
 */
#include "records/URLImageVariant.h"

#include <QTest>

class URLImageVariantTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void rewritesTheLastSegment_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("variant");
        QTest::addColumn<QString>("expected");
        const QString host = QStringLiteral("https://img.example.test");
        auto row = [&](const char *name, const char *path, const char *variant, const char *expectedPath) {
            QTest::newRow(name) << host + QLatin1String(path) << QString::fromLatin1(variant)
                                << host + QLatin1String(expectedPath);
        };
        row("thumbnail", "/i/abc/thumbnail", "/public", "/i/abc/public");
        row("medium", "/i/abc/medium", "/public", "/i/abc/public");
        row("one trailing slash", "/i/abc/thumbnail/", "/public", "/i/abc/public");
        row("already public", "/i/abc/public", "/public", "/i/abc/public");
        row("no variant", "/i/abc", "/public", "/i/abc/public");
        row("no variant, slash", "/i/abc/", "/public", "/i/abc/public");
        // Just one trailing slash is dropped: "/i/abc//" becomes "/i/abc/", and adding "/public"
        // leaves the double slash.
        row("two slashes lose one", "/i/abc//", "/public", "/i/abc//public");
        // A variant matches only as a whole segment, so "mythumbnail" is kept as an ordinary name
        // and "/public" is added after it.
        row("name needs its slash", "/i/abc/mythumbnail", "/public", "/i/abc/mythumbnail/public");
        row("only the end", "/thumbnail/x/thumbnail", "/public", "/thumbnail/x/public");
        row("empty path", "", "/public", "/public");
        row("query stays", "/i/abc/thumbnail?v=2", "/public", "/i/abc/public?v=2");
        row("fragment stays", "/i/abc#top", "/medium", "/i/abc/medium#top");
        row("to medium", "/i/abc/public", "/medium", "/i/abc/medium");
        row("to thumbnail", "/i/abc/medium", "/thumbnail", "/i/abc/thumbnail");
        row("escaped path", "/i/a%20b/thumbnail", "/public", "/i/a%20b/public");
        // Built without row(), which would put the fixed host in front.
        QTest::newRow("port and user") << QStringLiteral("http://u@127.0.0.1:8787/i/x/thumbnail")
                                       << QStringLiteral("/public")
                                       << QStringLiteral("http://u@127.0.0.1:8787/i/x/public");
    }

    void rewritesTheLastSegment()
    {
        QFETCH(QString, address);
        QFETCH(QString, variant);
        QFETCH(QString, expected);
        const auto result = imageVariant(QUrl(address), variant);
        // QVERIFY leaves the function on failure, so the dereference below is reached only with a
        // value.
        QVERIFY(result);
        // Fully encoded text keeps "%20" as written; the default format would turn it into a space
        // and fail the escaped row.
        QCOMPARE(result->toString(QUrl::FullyEncoded), expected);
    }

    void namedFormsAndInvalidAddresses()
    {
        const QUrl url(QStringLiteral("https://img.example.test/i/abc/public"));
        QCOMPARE(thumbnailVariant(url)->path(), QStringLiteral("/i/abc/thumbnail"));
        QCOMPARE(mediumVariant(url)->path(), QStringLiteral("/i/abc/medium"));
        QCOMPARE(publicVariant(QUrl(QStringLiteral("https://img.example.test/i/abc/medium")))->path(),
                 QStringLiteral("/i/abc/public"));
        QCOMPARE(publicVariant(QUrl()), std::nullopt);
        // The unclosed IPv6 bracket makes the address invalid.
        QCOMPARE(publicVariant(QUrl(QStringLiteral("http://[::1"), QUrl::StrictMode)), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(URLImageVariantTest)
#include "tst_URLImageVariant.moc"
