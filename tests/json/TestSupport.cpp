/*
 * Turns a decode attempt into one comparable string. A probe takes a type name, JSON text and a
 * settings string, builds a decoder with decoderWith(), finds the typed calls for the name in
 * runners() and returns either the rendered value or the rendered DecodingError, so test cases can
 * be held as plain text. Changing the format of a render() overload therefore changes the strings
 * its tests have to expect.
 */
#include "TestSupport.h"

#include <QTimeZone>

namespace testjson {

QString render(bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); }
QString render(const QString &v) { return '"' + v + '"'; }
QString render(const std::string &v) { return render(QString::fromStdString(v)); }
QString render(double v) { return QString::fromStdString(rules::doubleToText(v)); }
// The prefix tells a float from a double of the same value, so the text also shows which type was
// decoded.
QString render(float v) { return "f" + QString::fromStdString(rules::doubleToText(double(v))); }
QString render(const QDateTime &v)
{
    if (!v.isValid())
        return QStringLiteral("invalid-date");
    // Converted to UTC so that equal instants give equal text: 10:00 at UTC+2 ends in
    // T08:00:00.000Z.
    return v.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
}
QString render(const QByteArray &v) { return "bytes:" + QString::fromLatin1(v.toHex()); }
QString render(const QUrl &v) { return "url:" + v.toString(); }
QString render(const Decimal &v) { return "dec:" + QString::fromStdString(v.toString()); }
QString render(const Json &v) { return "json:" + QString::fromStdString(v.dump()); }
QString render(const Inner &v) { return "Inner{a=" + QString::number(v.a) + ",s=" + render(v.s) + "}"; }

QString render(Mood v) { return v == Mood::happy ? QStringLiteral("happy") : QStringLiteral("sad"); }
QString render(Level v) { return v == Level::low ? QStringLiteral("low") : QStringLiteral("high"); }
QString render(const Moody &v) { return "Moody{" + render(v.mood) + "}"; }

QString renderError(const DecodingError &error)
{
    // Indexed by the number of the error kind, so the names must stand in the enum's order and a
    // new kind needs an entry here.
    static const char *kinds[] = {"typeMismatch", "valueNotFound", "keyNotFound", "dataCorrupted"};
    return QString::fromLatin1(kinds[int(error.kind())]) + " " + QString::fromStdString(error.what());
}

namespace {

NestedContainerDecodingStrategy::Case nestedCase(const QString &v)
{
    if (v == "throw")
        return NestedContainerDecodingStrategy::Case::Throw;
    if (v == "empty")
        return NestedContainerDecodingStrategy::Case::UseEmptyContainer;
    return NestedContainerDecodingStrategy::Case::UseDefaultValue;
}

template <class T>
using Runner = std::function<QString(T &)>;

// Holds the three ways of decoding one type behind fixed signatures, which lets a type name given
// as text pick a template instance at run time.
struct Runners
{
    std::function<QString(SuperJSONKeyedDecodingContainer &, bool)> keyed;
    std::function<QString(SuperDecoder &)> single;
    std::function<QString(const SuperJSONDecoder &, const QByteArray &)> topLevel;
};

template <class T>
Runners runnersFor()
{
    return Runners{
        [](SuperJSONKeyedDecodingContainer &c, bool ifPresent) {
            return ifPresent ? render(c.decodeIfPresent<T>("v")) : render(c.decode<T>("v"));
        },
        [](SuperDecoder &d) { return render(d.decode<T>()); },
        [](const SuperJSONDecoder &decoder, const QByteArray &text) { return render(decoder.decode<T>(text)); },
    };
}

const QMap<QString, Runners> &runners()
{
    // Built once, on the first call. A new type needs a row here and a render() overload that
    // accepts it.
    static const QMap<QString, Runners> table = {
        {"Bool", runnersFor<bool>()},
        {"Int8", runnersFor<qint8>()},
        {"Int16", runnersFor<qint16>()},
        {"Int32", runnersFor<qint32>()},
        {"Int64", runnersFor<qint64>()},
        {"UInt8", runnersFor<quint8>()},
        {"UInt16", runnersFor<quint16>()},
        {"UInt32", runnersFor<quint32>()},
        {"UInt64", runnersFor<quint64>()},
        {"Float", runnersFor<float>()},
        {"Double", runnersFor<double>()},
        {"String", runnersFor<QString>()},
        {"StdString", runnersFor<std::string>()},
        {"Date", runnersFor<QDateTime>()},
        {"Data", runnersFor<QByteArray>()},
        {"URL", runnersFor<QUrl>()},
        {"Decimal", runnersFor<Decimal>()},
        {"Inner", runnersFor<Inner>()},
        {"OptionalInt64", runnersFor<std::optional<qint64>>()},
        {"OptionalInner", runnersFor<std::optional<Inner>>()},
        {"ArrayInt64", runnersFor<std::vector<qint64>>()},
        {"ArrayInt8", runnersFor<std::vector<qint8>>()},
        {"ArrayDate", runnersFor<std::vector<QDateTime>>()},
        {"ArrayInner", runnersFor<std::vector<Inner>>()},
        {"DictInt64", runnersFor<std::map<QString, qint64>>()},
        {"DictDate", runnersFor<std::map<QString, QDateTime>>()},
        {"Json", runnersFor<Json>()},
        {"Mood", runnersFor<Mood>()},
        {"Level", runnersFor<Level>()},
        {"Moody", runnersFor<Moody>()},
    };
    return table;
}

template <class F>
QString guarded(SuperDecoder &d, F &&f)
{
    QString out;
    try {
        out = f();
    } catch (const DecodingError &error) {
        out = renderError(error);
    }
    // Checked after success and failure alike: the coding path must be empty again and the storage
    // back at depth 1. Otherwise the suffix spoils the result, for example "true !discipline", and
    // the comparison with the expected text fails.
    if (!d.codingPath().empty() || d.storageDepth() != 1)
        out += " !discipline";
    return out;
}

} // namespace

// Reads settings such as "date=ms,nestedNull=empty" from left to right, so a repeated name takes
// its last value. For "key", "data", "float" and "keys" the name alone counts. "strings=only:a"
// gives a list with the one key a, while any other value of it gives an empty list.
SuperJSONDecoder decoderWith(const QString &settings)
{
    SuperJSONDecoder decoder;
    auto nested = decoder.nestedContainerDecodingStrategy();
    for (const QString &item : settings.split(',', Qt::SkipEmptyParts)) {
        const QString name = item.section('=', 0, 0).trimmed();
        const QString value = item.section('=', 1).trimmed();
        if (name == "key")
            decoder.setKeyNotFoundDecodingStrategy(KeyNotFoundDecodingStrategy::Throw);
        else if (name == "value")
            decoder.setValueNotFoundDecodingStrategy(value == "throw" ? ValueNotFoundDecodingStrategy::throwing()
                                                                      : ValueNotFoundDecodingStrategy::useDefaultValue());
        else if (name == "nestedKey")
            nested.keyNotFound = nestedCase(value);
        else if (name == "nestedNull")
            nested.valueNotFound = nestedCase(value);
        else if (name == "nestedType")
            nested.typeMismatch = nestedCase(value);
        else if (name == "date")
            decoder.setDateDecodingStrategy(value == "secs"  ? DateDecodingStrategy::secondsSince1970()
                                            : value == "ms"  ? DateDecodingStrategy::millisecondsSince1970()
                                            : value == "iso" ? DateDecodingStrategy::iso8601()
                                                             : DateDecodingStrategy::deferredToDate());
        else if (name == "data")
            decoder.setDataDecodingStrategy(DataDecodingStrategy::deferredToData());
        else if (name == "float")
            decoder.setNonConformingFloatDecodingStrategy(
                NonConformingFloatDecodingStrategy::convertFromString("inf", "-inf", "nan"));
        else if (name == "keys")
            decoder.setKeyDecodingStrategy(KeyDecodingStrategy::convertFromSnakeCase());
        else if (name == "strings")
            decoder.setJSONStringDecodingStrategy(JSONStringDecodingStrategy::containsKeys(
                value.startsWith("only:") ? std::vector<SuperJSONKey>{SuperJSONKey(value.mid(5).toStdString())}
                                          : std::vector<SuperJSONKey>{}));
        else
            qFatal("unknown test setting %s", qPrintable(name));
    }
    // The three nested settings were gathered in a copy that began with the decoder's defaults;
    // only this call makes them take effect.
    decoder.setNestedContainerDecodingStrategy(nested);
    return decoder;
}

QString keyedProbe(const QString &type, const QByteArray &value, const QString &settings, bool ifPresent)
{
    // The value is pasted into an object under "v": 1 gives {"v":1} and null gives {"v":null},
    // while an empty value gives {}, the case of a missing key.
    const Json tree = Json::parse(value.isEmpty() ? QByteArray("{}") : "{\"v\":" + value + "}");
    SuperDecoder d(tree, decoderWith(settings).options());
    return guarded(d, [&] {
        // Made inside the lambda, so a DecodingError from container() is rendered too, and the
        // container is gone before guarded() looks at the depth.
        SuperJSONKeyedDecodingContainer c = d.container();
        return runners().value(type).keyed(c, ifPresent);
    });
}

QString singleValueProbe(const QString &type, const QByteArray &value, const QString &settings)
{
    const Json tree = Json::parse(value);
    SuperDecoder d(tree, decoderWith(settings).options());
    return guarded(d, [&] { return runners().value(type).single(d); });
}

QString topLevelProbe(const QString &type, const QByteArray &text, const QString &settings)
{
    try {
        // The decoder gets the raw text here, and there is no SuperDecoder at hand, so the
        // discipline check of guarded() does not apply.
        return runners().value(type).topLevel(decoderWith(settings), text);
    } catch (const DecodingError &error) {
        return renderError(error);
    }
}

QStringList probeTypes()
{
    // QMap returns its keys sorted, so the list starts with "ArrayDate" and does not follow the
    // order of the table.
    return runners().keys();
}

} // namespace testjson
