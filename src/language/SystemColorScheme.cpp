/*
 * Asks the desktop portal for its colour scheme over the session bus and keeps the answer current.
 * The first reply and later change signals both pass through fromPortalValue() into set(), which
 * stores the scheme and emits colorSchemeChanged only when it differs. startWatchingDesktop() must
 * be called for either to happen; until then the default stays.
 */
#include "language/SystemColorScheme.h"

#include "AppBasic/SharedObject.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace {
const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kNamespace = QStringLiteral("org.freedesktop.appearance");
const QString kKey = QStringLiteral("color-scheme");
// Bounds the wait for a reply; a timeout arrives as an error and leaves the scheme as it was.
constexpr int kTimeoutMs = 2000;
} // namespace

// Receives the portal's change signal; kept out of the header so users need no D-Bus headers.
class PortalSettingsListener : public QObject
{
    Q_OBJECT
public:
    explicit PortalSettingsListener(SystemColorScheme *owner) : QObject(owner), m_owner(owner) {}

public Q_SLOTS:
    // Takes the whole message: QtDBus here refuses slots with a variant argument.
    void settingChanged(const QDBusMessage &message)
    {
        const QVariantList args = message.arguments();
        // The signal carries namespace, key and value for any portal setting, so the others are
        // filtered out here.
        if (args.size() == 3 && args[0].toString() == kNamespace && args[1].toString() == kKey)
            m_owner->set(SystemColorScheme::fromPortalValue(args[2]));
    }

private:
    SystemColorScheme *m_owner;
};

SystemColorScheme &SystemColorScheme::shared()
{
    static auto *instance = onGuiThread(new SystemColorScheme); // lives until the process ends
    return *instance;
}

ColorScheme SystemColorScheme::fromPortalValue(const QVariant &value)
{
    QVariant v = value;
    // Read() wraps the value once more than ReadOne().
    while (v.metaType() == QMetaType::fromType<QDBusVariant>())
        v = v.value<QDBusVariant>().variant();
    bool ok = false;
    // A value that does not convert leaves ok false and so counts as light.
    const uint scheme = v.toUInt(&ok);
    return ok && scheme == 1 ? ColorScheme::dark : ColorScheme::light;
}

void SystemColorScheme::startWatchingDesktop()
{
    if (m_watching || m_fixed)
        return;
    // Set before the bus check, so a missing session bus is not tried again.
    m_watching = true;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // Subscribed before the first read, so a change made while that read is pending still arrives.
    bus.connect(kService, kPath, kInterface, QStringLiteral("SettingChanged"), new PortalSettingsListener(this),
                SLOT(settingChanged(QDBusMessage)));
    read(QStringLiteral("ReadOne"));
}

void SystemColorScheme::read(const QString &method)
{
    QDBusMessage message = QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
    message << kNamespace << kKey;
    auto *watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(message, kTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, method](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *w;
        // The fallback runs only for ReadOne, so at most two calls are made; any other error keeps
        // the current scheme.
        if (reply.isError()) {
            // Older portals only know Read().
            if (method == QLatin1String("ReadOne") && reply.error().type() == QDBusError::UnknownMethod)
                read(QStringLiteral("Read"));
            return;
        }
        set(fromPortalValue(QVariant::fromValue(reply.value())));
    });
}

void SystemColorScheme::set(ColorScheme scheme)
{
    if (m_fixed || scheme == m_scheme)
        return;
    m_scheme = scheme;
    Q_EMIT colorSchemeChanged(scheme);
}

void SystemColorScheme::setColorSchemeForTesting(ColorScheme scheme)
{
    // Lifted for a moment because set() ignores changes while fixed, which also lets a test switch
    // schemes repeatedly.
    m_fixed = false;
    set(scheme);
    m_fixed = true;
}

#include "SystemColorScheme.moc"
