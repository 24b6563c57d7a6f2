/*
 * Reads and writes three typed entries of the shared suite, turning records into JSON text and
 * back. Each access resolves the suite and the entry's fixed name, then goes to AppSettings.
 * Missing or undecodable text yields a default instead of an error. The signed-in user, alone
 * among the three, also has a cache of its last decoded text, which is checked against the stored
 * text on every read.
 */
#include "signin/SettingsKeys.h"

#include "AppBasic/AppSettings.h"
#include "json/Encoder.h"
#include "signin/AppEnviroment.h"

#include <QDebug>
#include <QMutex>

#include <optional>

namespace {

// The last key leaves the switch by break and shares the final return, so each path returns a
// name; without a default label the compiler can still warn about an unhandled key.
QString bindName(SettingsKeys::Key key)
{
    switch (key) {
    case SettingsKeys::Key::mainUser:
        return AppEnviroment::DefaultsCurrentUserKey();
    case SettingsKeys::Key::extraSetting:
        return AppEnviroment::DefaultsExtraSetting();
    case SettingsKeys::Key::appIsFirstInstalled:
        break;
    }
    return AppEnviroment::DefaultsAppIsFirstInstalledKey();
}

QVariant storedValue(SettingsKeys::Key key)
{
    return AppSettings::shared().value(AppEnviroment::sharedDefaults(), SettingsKeys::storedName(key));
}

} // namespace

// The first call binds all three names, whichever key it asks for. Slot names therefore have to be
// set before any entry is read, written or observed; later changes to them have no effect here.
QString SettingsKeys::storedName(Key key)
{
    // Bound once each, at first use.
    static const QString mainUserName = bindName(Key::mainUser);
    static const QString extraSettingName = bindName(Key::extraSetting);
    static const QString firstInstalledName = bindName(Key::appIsFirstInstalled);
    switch (key) {
    case Key::mainUser:
        return mainUserName;
    case Key::extraSetting:
        return extraSettingName;
    case Key::appIsFirstInstalled:
        break;
    }
    return firstInstalledName;
}

MainUserPtr SettingsKeys::mainUser()
{
    // Decoding is the costly part of a read, and most reads find the text the last one decoded:
    // each text is decoded once, and every reader still gets an object of its own. Nothing of a
    // user is kept once none is stored.
    struct Decoded
    {
        QString text;
        VelnoriaUser velnoriaUser;
        HankoCreateUserResponse hankoUser;
        bool conflict = false;
    };
    // Guards `last`, since reads can come from several threads at once. The settings are read
    // before it is taken, so it is not held during that access.
    static QMutex guard;
    static std::optional<Decoded> last;

    const QVariant stored = storedValue(Key::mainUser);
    QMutexLocker lock(&guard);
    if (!stored.isValid()) {
        last.reset();
        return {};
    }
    const QString text = stored.toString();
    // Comparing the whole text makes an explicit invalidation unnecessary: after a write, the next
    // read sees a different text and decodes again.
    if (!last || last->text != text) {
        // Cleared before decoding, so a text that fails leaves no earlier user behind. Such a text
        // is not remembered, and each further read tries it and warns again.
        last.reset();
        const MainUserPtr user = MainUser::fromJSONText(text.toUtf8());
        if (!user) {
            qWarning() << "Settings: the stored signed-in user does not decode; reading it as signed out";
            return {};
        }
        // Keeps copies of the records, not the returned pointer; otherwise a reader's
        // setVelnoriaUser() would leak into later reads.
        last = Decoded{text, user->velnoriaUser(), user->hankoUser(), user->hasAlreadyMoveToEXTRA_V3_conflict()};
        return user;
    }
    MainUserPtr user = MainUser::create(last->velnoriaUser, last->hankoUser);
    // create() takes only the two records, so the flag has to be carried over separately.
    user->setHasAlreadyMoveToEXTRA_V3_conflict(last->conflict);
    return user;
}

// Leaves the cache alone; mainUser() notices the new or missing text by itself.
void SettingsKeys::setMainUser(const MainUserPtr &user)
{
    if (user)
        AppSettings::shared().setValue(AppEnviroment::sharedDefaults(), storedName(Key::mainUser),
                                       QString::fromUtf8(user->toJSONText()));
    else
        AppSettings::shared().remove(AppEnviroment::sharedDefaults(), storedName(Key::mainUser));
}

VelnoriaExtraSetting SettingsKeys::extraSetting()
{
    static const VelnoriaExtraSetting defaults; // made once, when the key is first used
    const QVariant stored = storedValue(Key::extraSetting);
    if (!stored.isValid())
        return defaults;
    superjson::Json json;
    // Broken JSON and JSON that fromStored() refuses both fall through to the warning, so stored
    // settings are taken whole or not at all.
    if (superjson::parseJSON(stored.toString().toStdString(), json)) {
        if (auto setting = VelnoriaExtraSetting::fromStored(json))
            return *setting;
    }
    qWarning() << "Settings: the stored service settings do not decode; using the defaults";
    return defaults;
}

void SettingsKeys::setExtraSetting(const VelnoriaExtraSetting &setting)
{
    AppSettings::shared().setValue(AppEnviroment::sharedDefaults(), storedName(Key::extraSetting),
                                   QString::fromUtf8(superjson::toJSONText(setting.toStored())));
}

bool SettingsKeys::appIsFirstInstalled()
{
    const QVariant stored = storedValue(Key::appIsFirstInstalled);
    // Only a value of type Boolean is believed. A text "false", like a missing entry, reads as
    // true.
    return stored.typeId() == QMetaType::Bool ? stored.toBool() : true;
}

void SettingsKeys::setAppIsFirstInstalled(bool value)
{
    AppSettings::shared().setValue(AppEnviroment::sharedDefaults(), storedName(Key::appIsFirstInstalled), value);
}

// The suite and name are captured by value because the lambda outlives this call. AppSettings has
// one signal for all entries, hence the filter on both. The connection ends when `context` is
// destroyed or the returned handle is disconnected.
QMetaObject::Connection SettingsKeys::observe(Key key, const QObject *context, std::function<void()> onChange)
{
    const AppSettings::Suite suite = AppEnviroment::sharedDefaults();
    const QString name = storedName(key);
    return QObject::connect(&AppSettings::shared(), &AppSettings::changed, context,
                            [suite, name, onChange = std::move(onChange)](AppSettings::Suite s, const QString &k) {
                                if (s == suite && k == name)
                                    onChange();
                            });
}
