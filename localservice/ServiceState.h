#pragma once

#include "ImageStore.h"
#include "ServiceOptions.h"
#include "ServiceRecords.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// Everything the service knows, in memory: login users and their tokens, service users with
// their pictures and tasks, categories, templates and the public stickers. Used from the one
// thread that runs the server.
class ServiceState {
public:
    ServiceState(ImageStore* images, QString origin, const FaultSwitches* faults);

    // Seeds categories, templates and users from the seed description and its pictures
    // (":/seed/<file>"). devToken is the token of the ready "u_dev" user.
    bool loadSeed(const QByteArray& seedJson, const QString& devToken, QString* error);

    enum class TokenStatus { Missing, Unknown, Expired, Valid };
    // A valid check counts as a use: the tokens used least recently are forgotten first.
    TokenStatus checkToken(const QString& token, QString* userId);
    // A new token; when the table is full, expired and then the least recently used tokens make
    // room (they answer as expired from then on). Empty only when every token is a seeded one.
    QString issueToken(const QString& userId, int ttlSeconds);

    // The login service: finds the user of that e-mail or makes one. When full, the login users
    // that never became service users make room; nothing when there are none.
    const AuthUser* signIn(const QString& email);
    const AuthUser* authUser(const QString& userId) const;
    // The user whose invitation code this is.
    std::optional<QString> inviterOfCode(const QString& code) const;

    ServiceUser* user(const QString& userId);
    // A new service user for a login user, crediting the inviter when there is one.
    ServiceUser& createUser(const AuthUser& authUser, qint64 invites, qint64 tokens,
                            const QString& inviterId);

    QString imageUrl(const QString& imageId, const QString& variant = QStringLiteral("public")) const;
    // The stored picture an address of ours points at.
    std::optional<QString> imageIdFromUrl(const QString& url) const;
    ImageStore& images() { return *m_images; }
    QString origin() const { return m_origin; }

    // Moves a task on to where the time since its creation has brought it.
    void advance(FaceTask& task);
    void advance(EmojiTask& task);

    QString categoryName(const QString& categoryId) const;
    static QString newId();

    QList<TemplateCategory> categories; // oldest first
    QList<TemplatePicture> templates;   // oldest first
    QList<EmojiTask> publicEmoji;       // newest first

    static constexpr int maxUsers = 10000;
    static constexpr int maxItemsPerList = 500;

private:
    struct TokenGrant {
        QString userId;
        QDateTime expires; // invalid: never
        bool alwaysExpired = false;
        bool seeded = false; // never forgotten
        quint64 lastUse = 0;
    };
    QString uniqueCode();
    QByteArray seal(const QByteArray& random) const;
    bool isSealed(const QString& token) const;
    void forgetOldTokens();
    void forgetLoginOnlyUsers();
    std::optional<QString> seedImage(const QString& file, QString* error);

    ImageStore* m_images;
    QString m_origin;
    const FaultSwitches* m_faults;
    QHash<QString, AuthUser> m_authUsers;   // by user id
    QHash<QString, QString> m_userByEmail;  // lower-case e-mail -> user id
    QHash<QString, TokenGrant> m_tokens;
    QByteArray m_tokenKey; // this run's, for sealing tokens
    quint64 m_useCount = 0;
    QHash<QString, ServiceUser> m_users;
    QHash<QString, QString> m_userByCode;
    QHash<QString, QString> m_seedImages;   // seed file -> image id
};
