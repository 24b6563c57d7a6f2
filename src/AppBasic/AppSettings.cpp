#include "AppBasic/AppSettings.h"

#include "AppBasic/JSONUtilities.h"
#include "AppBasic/SettingsWriter.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QSettings>
#include <QStandardPaths>

#include <array>
#include <cstdlib>

using json = kit::JSON;

namespace {

// Values JSON has no type for are wrapped in a one-key object.
constexpr const char *kDataTag = "$data";
constexpr const char *kDateTag = "$date";

json toJson(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        return nullptr;
    case QMetaType::Bool:
        return v.toBool();
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
        return v.toLongLong();
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::UChar:
        return v.toULongLong();
    case QMetaType::Double:
    case QMetaType::Float:
        return v.toDouble();
    case QMetaType::QByteArray:
        return json{{kDataTag, v.toByteArray().toBase64().toStdString()}};
    case QMetaType::QDateTime:
        return json{{kDateTag, v.toDateTime().toUTC().toString(Qt::ISODateWithMs).toStdString()}};
    case QMetaType::QStringList:
    case QMetaType::QVariantList: {
        json a = json::array();
        for (const QVariant &e : v.toList())
            a.push_back(toJson(e));
        return a;
    }
    case QMetaType::QVariantMap: {
        json o = json::object();
        const QVariantMap m = v.toMap();
        for (auto it = m.cbegin(); it != m.cend(); ++it)
            o[it.key().toStdString()] = toJson(it.value());
        return o;
    }
    default:
        return v.toString().toStdString();
    }
}

std::optional<QVariant> taggedValue(const json &o)
{
    if (o.size() == 1 && o.contains(kDataTag) && o[kDataTag].is_string())
        return QByteArray::fromBase64(QByteArray::fromStdString(o[kDataTag].get<std::string>()));
    if (o.size() == 1 && o.contains(kDateTag) && o[kDateTag].is_string())
        return QDateTime::fromString(QString::fromStdString(o[kDateTag].get<std::string>()), Qt::ISODateWithMs);
    return std::nullopt;
}

// A stored null reads back as no value.
QVariant fromJson(const json &j)
{
    return kit::variantOf(j, kit::JSONNull::invalid, taggedValue);
}

bool readJson(QIODevice &device, QSettings::SettingsMap &map)
{
    const QByteArray bytes = device.readAll();
    if (bytes.trimmed().isEmpty())
        return true;
    const json doc = json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
    if (!doc.is_object())
        return false; // set aside before QSettings opens it; never a crash
    for (auto it = doc.begin(); it != doc.end(); ++it)
        map.insert(QString::fromStdString(it.key()), fromJson(it.value()));
    return true;
}

// What QSettings could read: nothing at all, or a JSON object.
bool readsAsSettings(const QByteArray &bytes)
{
    if (bytes.trimmed().isEmpty())
        return true;
    return json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false).is_object();
}

// A file QSettings cannot read would be replaced by defaults at the first write, and what it held
// lost: it is kept beside, under a dated name, and the suite starts from defaults.
void setAsideIfUnreadable(const QString &path)
{
    QFile file(path);
    if (!file.exists())
        return;
    if (file.open(QIODevice::ReadOnly) && readsAsSettings(file.readAll()))
        return;
    file.close();
    const QString dated = path + QStringLiteral(".unreadable-")
                        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = dated;
    for (int n = 2; QFile::exists(aside); ++n)
        aside = dated + QLatin1Char('-') + QString::number(n);
    if (QFile::rename(path, aside))
        qWarning().noquote() << "AppSettings: cannot read" << path << "- kept it as" << aside << "and started with defaults";
    else
        qWarning().noquote() << "AppSettings: cannot read" << path << "nor move it aside - started with defaults";
}

// Owner-only: the folder and its files may hold what the user would not show others.
constexpr QFile::Permissions kOwnerFolder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
constexpr QFile::Permissions kOwnerFile = QFile::ReadOwner | QFile::WriteOwner;

void prepareFile(const QString &path)
{
    setAsideIfUnreadable(path);
    // Created here, owner-only, so the writes that follow keep those permissions.
    QFile file(path);
    if (file.exists())
        file.setPermissions(kOwnerFile);
    else if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerFile))
        file.close();
}

bool writeJson(QIODevice &device, const QSettings::SettingsMap &map)
{
    json doc = json::object();
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        doc[it.key().toStdString()] = toJson(it.value());
    const std::string text = doc.dump(2) + "\n";
    return device.write(text.data(), qint64(text.size())) == qint64(text.size());
}

} // namespace

// The values live here, for every thread to read at once; the files are the writer's.
struct AppSettings::Private {
    mutable QMutex mutex;
    std::array<QVariantMap, 2> values;
    SettingsWriter writer{AppSettings::jsonFormat()};
};

int AppSettings::jsonFormat()
{
    static const int format = int(QSettings::registerFormat("json", readJson, writeJson));
    return format;
}

AppSettings &AppSettings::shared()
{
    static AppSettings *instance = [] {
        auto *settings = new AppSettings; // lives until the process ends
        // What is still queued when the process ends is written before it goes.
        std::atexit([] { shared().d->writer.finish(); });
        return settings;
    }();
    return *instance;
}

AppSettings::AppSettings() : d(std::make_unique<Private>())
{
    reloadForTesting();
}

AppSettings::~AppSettings() = default;

QString AppSettings::fileName(Suite s) const
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/tovix");
    return dir + (s == Suite::Standard ? QStringLiteral("/app.tovix.Tovix.json")
                                       : QStringLiteral("/group.app.tovix.Tovix.json"));
}

void AppSettings::reloadForTesting()
{
    QMutexLocker lock(&d->mutex);
    const QStringList files{fileName(Suite::Standard), fileName(Suite::AppGroup)};
    const QList<QVariantMap> contents = d->writer.open(files, [](const QString &path) {
        const QString folder = QFileInfo(path).path();
        QDir().mkpath(folder);
        QFile::setPermissions(folder, kOwnerFolder);
        prepareFile(path);
    });
    for (size_t i = 0; i < d->values.size(); ++i)
        d->values[i] = contents.value(qsizetype(i));
}

QVariant AppSettings::value(Suite s, const QString &key, const QVariant &fallback) const
{
    QMutexLocker lock(&d->mutex);
    const QVariantMap &values = d->values[size_t(s)];
    const auto found = values.constFind(key);
    return found == values.cend() ? fallback : *found;
}

bool AppSettings::contains(Suite s, const QString &key) const
{
    QMutexLocker lock(&d->mutex);
    return d->values[size_t(s)].contains(key);
}

void AppSettings::setValue(Suite s, const QString &key, const QVariant &value)
{
    {
        // The writer hears of changes in the order the values take them.
        QMutexLocker lock(&d->mutex);
        QVariantMap &values = d->values[size_t(s)];
        // Setting a value to what it holds leaves the file alone: each start stores its settled
        // choices again. Only the same type counts as the same value (true and 1 compare equal).
        const auto held = values.constFind(key);
        if (held == values.cend() || held->metaType() != value.metaType() || *held != value) {
            values.insert(key, value);
            d->writer.setValue(int(s), key, value);
        }
    }
    Q_EMIT changed(s, key);
}

void AppSettings::remove(Suite s, const QString &key)
{
    {
        QMutexLocker lock(&d->mutex);
        d->values[size_t(s)].remove(key);
        d->writer.remove(int(s), key);
    }
    Q_EMIT changed(s, key);
}

void AppSettings::sync()
{
    d->writer.flush();
}

void AppSettings::setBeforeWriteHookForTesting(std::function<void()> hook)
{
    d->writer.setBeforeWriteHook(std::move(hook));
}
