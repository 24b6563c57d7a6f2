#pragma once

#include "records/HankoCreateUserResponse.h"
#include "records/VelnoriaUser.h"

#include <QByteArray>
#include <QObject>
#include <QSharedPointer>

#include <optional>

class MainUser;
using MainUserPtr = QSharedPointer<MainUser>;

// The signed-in user: the service's record of the user and the authentication service's record of
// the same person. At most one is stored (under "currentMainVelnoriaUser" in the shared suite); every
// read decodes a fresh object, so a change reaches other readers only through save().
class MainUser : public QObject
{
    Q_OBJECT
    Q_PROPERTY(VelnoriaUser velnoriaUser READ velnoriaUser WRITE setVelnoriaUser NOTIFY velnoriaUserChanged)
    Q_PROPERTY(HankoCreateUserResponse hankoUser READ hankoUser WRITE setHankoUser NOTIFY hankoUserChanged)
public:
    MainUser(VelnoriaUser velnoriaUser, HankoCreateUserResponse hankoUser, QObject *parent = nullptr);
    static MainUserPtr create(VelnoriaUser velnoriaUser, HankoCreateUserResponse hankoUser);

    VelnoriaUser velnoriaUser() const { return m_velnoriaUser; }
    void setVelnoriaUser(const VelnoriaUser &user);
    HankoCreateUserResponse hankoUser() const { return m_hankoUser; }
    void setHankoUser(const HankoCreateUserResponse &user);
    // Carried through storage unchanged; false for every user this app creates.
    bool hasAlreadyMoveToEXTRA_V3_conflict() const { return m_hasAlreadyMoveToEXTRA_V3_conflict; }
    void setHasAlreadyMoveToEXTRA_V3_conflict(bool value) { m_hasAlreadyMoveToEXTRA_V3_conflict = value; }

    // The service's UserID, else the authentication record's "user_id" (not its "id"). An empty
    // text counts as present.
    std::optional<QString> userID() const;
    bool isLoggedIn() const { return userID().has_value(); }

    // The stored form: {"velnoriaUser": …, "hankoUser": …, "hasAlreadyMoveToEXTRA_V3_conflict": bool}.
    // All three keys are required; anything else gives no user.
    QByteArray toJSONText() const;
    static MainUserPtr fromJSONText(QByteArrayView text);

    // The stored user, or null when nobody is signed in (or the stored text does not decode).
    static MainUserPtr stored();
    // Stores the user (null removes the entry), then announces it with
    // AppNotifications::MainUserDidRefreshedNotification, whose object is the user (or nothing);
    // observers run before save() returns. Saving nobody, or a user without an id, confirms the
    // sign-out with the toast "😊 退出成功" half a second later. GUI thread.
    static void save(const MainUserPtr &user);

    // The bearer token: read synchronously from the in-memory copy of the keychain item (see
    // TokenStore); writing none or an empty text deletes the item. Never logged.
    static std::optional<QString> token();
    static void setToken(const std::optional<QString> &token);

Q_SIGNALS:
    void velnoriaUserChanged();
    void hankoUserChanged();

private:
    VelnoriaUser m_velnoriaUser;
    HankoCreateUserResponse m_hankoUser;
    bool m_hasAlreadyMoveToEXTRA_V3_conflict = false;
};

// Equal when the service records are equal; the authentication record and the flag take no part.
bool operator==(const MainUser &a, const MainUser &b);
size_t qHash(const MainUser &user, size_t seed = 0);

// The name of the announcement save() makes.
inline constexpr const char *MainUserDidRefreshedNotification = "MainUserDidRefreshedNotification";
