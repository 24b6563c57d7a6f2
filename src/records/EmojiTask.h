#pragma once

#include "json/JSONValue.h"
#include "records/EmojiTaskStatus.h"

#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QUrl>

#include <optional>

// One emoji-sticker task as the service reports it. Keys are the field names.
struct EmojiTask {
    QString ID = newID(); // a fresh UUID text when the service sends none
    QString UserID;
    QString RawPrompt;
    QString ENPrompt;
    EmojiTaskStatus TaskStatus = EmojiTaskStatus::processing;
    std::optional<QUrl> OutputURL;
    std::optional<QUrl> OutputNoBkgURL;
    std::optional<QString> EmojiError;
    QDateTime CreatedTime = QDateTime::currentDateTimeUtc(); // "yyyy-MM-dd HH:mm:ss", UTC

    static QString newID();

    QString id() const { return ID; }

    // Never fails: a missing or unusable value keeps its default (an unknown state: processing).
    static EmojiTask fromReply(const superjson::Json &json);
    // Strict: the four texts, a known state and the date are required.
    static std::optional<EmojiTask> fromStored(const superjson::Json &json);
    superjson::Json toStored() const;
};

// Equal when ID, both addresses, the state and the error are; prompts, owner and date take no part.
bool operator==(const EmojiTask &a, const EmojiTask &b);
// By ID alone, so equal tasks always hash alike.
size_t qHash(const EmojiTask &task, size_t seed = 0);

Q_DECLARE_METATYPE(EmojiTask)
