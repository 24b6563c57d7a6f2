#pragma once

#include "signin/MainUser.h"
#include "records/VelnoriaExtraSetting.h"

#include <QMetaObject>

#include <functional>

class QObject;

// The typed entries of the shared suite (AppEnviroment::sharedDefaults()). Each key takes its stored
// name from its AppEnviroment slot at first use and keeps it for the process. Records are stored
// as one JSON text; a text that does not decode reads as the key's default and stays as it is
// until the next write.
class SettingsKeys
{
public:
    SettingsKeys() = delete;

    // "currentMainVelnoriaUser": absent by default; writing null removes the entry.
    static MainUserPtr mainUser();
    static void setMainUser(const MainUserPtr &user);

    // "currentExtraSetting": a record of defaults by default.
    static VelnoriaExtraSetting extraSetting();
    static void setExtraSetting(const VelnoriaExtraSetting &setting);

    // "AppIsFirstInstalled": true by default, stored as a Boolean.
    static bool appIsFirstInstalled();
    static void setAppIsFirstInstalled(bool value);

    enum class Key { mainUser, extraSetting, appIsFirstInstalled };
    static QString storedName(Key key);

    // Calls `onChange` (in `context`'s thread) after each write of the key.
    static QMetaObject::Connection observe(Key key, const QObject *context, std::function<void()> onChange);
};
