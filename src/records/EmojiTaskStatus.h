#pragma once

#include "json/Describe.h"

#include <QHash>
#include <QString>

#include <optional>

// State of an emoji-sticker task as the service reports it; raw texts matched exactly.
enum class EmojiTaskStatus { processing, InQueue, RemovingBKG, Done, Failed };

constexpr auto describe(EmojiTaskStatus)
{
    using enum EmojiTaskStatus;
    return superjson::rawValues<EmojiTaskStatus>(
        {{processing, "processing"}, {InQueue, "InQueue"}, {RemovingBKG, "RemovingBKG"}, {Done, "Done"}, {Failed, "Failed"}});
}

QString rawValue(EmojiTaskStatus status);
std::optional<EmojiTaskStatus> emojiTaskStatusFromRaw(const QString &raw);

// The localisation key of the state ("处理中", "排队中", "移除背景中", "完成", "失败").
QString titleKey(EmojiTaskStatus status);
// The symbol shown beside it ("hourglass", ..., "xmark.circle").
QString symbolName(EmojiTaskStatus status);

inline size_t qHash(EmojiTaskStatus status, size_t seed = 0)
{
    return ::qHash(rawValue(status), seed);
}
