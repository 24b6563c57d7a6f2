#pragma once

#include <QLoggingCategory>

// Lines of the network core ("getHeaders: ", "❌报错:", "statusCode Error:", ...).
Q_DECLARE_LOGGING_CATEGORY(lcNetworkKit)
