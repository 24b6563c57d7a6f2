/*
 * Turns task states into their raw service texts and back, and into a title key and a symbol name
 * for display. Both raw directions use the describe() table beside the enum, while the two display
 * switches are kept by hand.
 */
#include "records/EmojiTaskStatus.h"

QString rawValue(EmojiTaskStatus status)
{
    // The reference points into a temporary Json that lives until the statement ends; fromUtf8
    // copies the text before that.
    return QString::fromUtf8(superjson::enumRawJson(status).get_ref<const std::string &>());
}

std::optional<EmojiTaskStatus> emojiTaskStatusFromRaw(const QString &raw)
{
    return superjson::enumFromRaw<EmojiTaskStatus>(raw);
}

QString titleKey(EmojiTaskStatus status)
{
    // Without a default label, compilers that warn about unhandled enumerators point here when a
    // state is added.
    switch (status) {
    case EmojiTaskStatus::processing:
        return QStringLiteral("处理中");
    case EmojiTaskStatus::InQueue:
        return QStringLiteral("排队中");
    case EmojiTaskStatus::RemovingBKG:
        return QStringLiteral("移除背景中");
    case EmojiTaskStatus::Done:
        return QStringLiteral("完成");
    case EmojiTaskStatus::Failed:
        break;
    }
    return QStringLiteral("失败");
}

QString symbolName(EmojiTaskStatus status)
{
    switch (status) {
    case EmojiTaskStatus::processing:
        return QStringLiteral("hourglass");
    case EmojiTaskStatus::InQueue:
        return QStringLiteral("figure.stand.line.dotted.figure.stand");
    case EmojiTaskStatus::RemovingBKG:
        return QStringLiteral("eraser");
    case EmojiTaskStatus::Done:
        return QStringLiteral("checkmark.circle");
    case EmojiTaskStatus::Failed:
        break;
    }
    return QStringLiteral("xmark.circle");
}
