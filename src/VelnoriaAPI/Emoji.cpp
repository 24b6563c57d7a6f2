/*
 * Builds the parameters of the emoji requests by copying each object's fields under the service's
 * names; the public list has no method here because it inherits the one of NetworkAPIEmojiList.
 */
#include "VelnoriaAPI/Emoji.h"

QJsonObject NetworkAPICreateEmoji::parameters() const
{
    QJsonObject f;
    insertField(f, QStringLiteral("prompt"), prompt);
    return f;
}

QJsonObject NetworkAPIDeleteEmoji::parameters() const
{
    QJsonObject f;
    insertField(f, QStringLiteral("id"), id);
    return f;
}

QJsonObject NetworkAPIEmojiList::parameters() const
{
    QJsonObject f;
    insertField(f, QStringLiteral("offset"), offset);
    insertField(f, QStringLiteral("limit"), limit);
    return f;
}

QJsonObject NetworkAPIEmojiTaskInfo::parameters() const
{
    QJsonObject f;
    insertField(f, QStringLiteral("taskID"), taskID);
    return f;
}
