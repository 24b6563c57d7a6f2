#pragma once

#include <QLoggingCategory>

// The sticker pages' log lines ("用户完成输入", ...).
Q_DECLARE_LOGGING_CATEGORY(lcEmoji)
