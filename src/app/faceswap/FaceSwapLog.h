#pragma once

#include <QLoggingCategory>

// The face-swap workflow's log lines ("grid refersh…", "上传图片 Map:…", …).
Q_DECLARE_LOGGING_CATEGORY(lcFaceSwap)
