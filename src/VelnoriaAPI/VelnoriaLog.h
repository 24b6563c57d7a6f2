#pragma once

#include <QLoggingCategory>

// Lines of the service client ("这里打印：", "上传进度:", "[VelnoriaAPI]❌ 错误：", ...).
Q_DECLARE_LOGGING_CATEGORY(lcVelnoriaAPI)
