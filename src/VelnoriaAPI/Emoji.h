/*
 * Describes the emoji requests: create, delete, two lists and the state of one task. Each object
 * keeps its arguments in public fields and gives its path and parameters on demand. The two
 * changing requests override method() with POST, while the reading ones leave it to the base
 * class.
 */
#pragma once

#include "VelnoriaAPI/SwapFace.h"

// POST "/createEmoji" {prompt}
class NetworkAPICreateEmoji : public FaceSwapBaseAPI
{
public:
    // Explicit, so a bare text is not silently taken for a request.
    explicit NetworkAPICreateEmoji(QString prompt) : prompt(std::move(prompt)) {}
    QString path() const override { return QStringLiteral("/createEmoji"); }
    QByteArray method() const override { return QByteArrayLiteral("POST"); }
    QJsonObject parameters() const override;

    QString prompt;
};

// POST "/deleteEmoji" {id}
class NetworkAPIDeleteEmoji : public FaceSwapBaseAPI
{
public:
    explicit NetworkAPIDeleteEmoji(QString id) : id(std::move(id)) {}
    QString path() const override { return QStringLiteral("/deleteEmoji"); }
    QByteArray method() const override { return QByteArrayLiteral("POST"); }
    QJsonObject parameters() const override;

    QString id;
};

// GET "/emojiList" ?offset&limit
class NetworkAPIEmojiList : public FaceSwapBaseAPI
{
public:
    // Both paging values are optional and are handed to insertField() as they are.
    NetworkAPIEmojiList(std::optional<qint64> offset, std::optional<qint64> limit) : offset(offset), limit(limit) {}
    QString path() const override { return QStringLiteral("/emojiList"); }
    QJsonObject parameters() const override;

    std::optional<qint64> offset;
    std::optional<qint64> limit;
};

// GET "/publicEmojis" ?offset&limit
class NetworkAPIPublicEmojiList : public NetworkAPIEmojiList
{
public:
    using NetworkAPIEmojiList::NetworkAPIEmojiList;
    // Only the path differs; the constructor, fields and parameters are inherited, so a change to
    // the paging affects both lists.
    QString path() const override { return QStringLiteral("/publicEmojis"); }
};

// GET "/emojiInfo" ?taskID
class NetworkAPIEmojiTaskInfo : public FaceSwapBaseAPI
{
public:
    explicit NetworkAPIEmojiTaskInfo(QString taskID) : taskID(std::move(taskID)) {}
    QString path() const override { return QStringLiteral("/emojiInfo"); }
    QJsonObject parameters() const override;

    QString taskID;
};
