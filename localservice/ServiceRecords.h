#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

// The records the service keeps, each with the JSON form the client reads.

// "yyyy-MM-dd HH:mm:ss" in UTC, the service's usual date text.
QString normalDate(const QDateTime& time);
// "yyyy-MM-ddTHH:mm:ss.SSSZ" in UTC.
QString millisecondDate(const QDateTime& time);

// The login service's user (sent to the app as the "user" item of the sign-in callback).
struct AuthUser {
    QString userId;
    QString emailId;
    QString email;
    QDateTime created;
    QDateTime updated;
    bool verified = true;
    QJsonObject toJson() const;
};

struct UserPicture { // UserAvatarFace
    QString id;
    QString userId;
    QString type; // "Avatar" or "Body"
    QString imageUrl;
    QDateTime created;
    QJsonObject toJson() const;
};

struct FaceTask {
    QString id;
    QString userId;
    QString source;
    QString target;
    QString status = QStringLiteral("processing"); // "processing", "success", "fail"
    QString outputUrl;
    QDateTime created;
    double duration = -1; // seconds, once finished
    QJsonObject toJson() const;
};

struct EmojiTask {
    QString id;
    QString userId;
    QString rawPrompt;
    QString enPrompt;
    QString status = QStringLiteral("InQueue"); // "InQueue", "RemovingBKG", "Done", "Failed"
    QString outputUrl;
    QString outputNoBkgUrl;
    QString error;
    QDateTime created;
    QJsonObject toJson() const;
};

struct TemplateCategory { // JIN_Category_Model
    QString id;
    QString name;
    QDateTime created;
    QJsonObject toJson() const;
};

struct TemplatePicture { // JIN_Model
    QString id;
    QString categoryId;
    QString imageUrl;
    QDateTime created;
    QJsonObject toJson(const QString& categoryName) const;
};

// The task service's user (VelnoriaUser) with what it owns.
struct ServiceUser {
    QString id;
    QString email;
    QString name;
    QString avatar;
    QString code; // invitation code
    qint64 subsCount = 0;
    qint64 invitations = 0;
    qint64 tokens = 40;
    qint64 inviteReward = 0;
    qint64 payReward = 0;
    QDateTime endDate;
    QDateTime created;
    QDateTime updated;
    QStringList events;
    QList<UserPicture> pictures; // newest first
    QList<FaceTask> tasks;       // newest first
    QList<EmojiTask> emoji;      // newest first
    QJsonObject toJson() const;
};

// Service-wide settings (VelnoriaExtraSetting), all sixteen keys.
QJsonObject extraSettingsJson();
