/*
 * Defines the sticker pages' logging category, once for the whole program.
 */
#include "app/emoji/EmojiLog.h"

Q_LOGGING_CATEGORY(lcEmoji, "tovix.emoji")
