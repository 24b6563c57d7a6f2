/*
 * Converts log types to and from their lower-case names and provides the default logger, which
 * prints the upper-cased name before the message.
 */
#include "overlay/OverlayContainerLogger.h"

#include <QDebug>

QString rawValue(OverlayContainerLogType type)
{
    switch (type) {
    case OverlayContainerLogType::debug: return QStringLiteral("debug");
    case OverlayContainerLogType::info: return QStringLiteral("info");
    case OverlayContainerLogType::notice: return QStringLiteral("notice");
    case OverlayContainerLogType::error: return QStringLiteral("error");
    case OverlayContainerLogType::fault: return QStringLiteral("fault");
    }
    return {};
}

std::optional<OverlayContainerLogType> overlayContainerLogTypeFromRawValue(const QString &text)
{
    using T = OverlayContainerLogType;
    // Searches by rawValue(), so the names are spelled in one place. The match is exact: "info" is
    // found, "INFO" gives nullopt.
    for (auto t : {T::debug, T::info, T::notice, T::error, T::fault})
        if (rawValue(t) == text)
            return t;
    return std::nullopt;
}

void OverlayContainerDefaultLogger::log(OverlayContainerLogType type, const QString &message)
{
    qInfo().noquote() << QStringLiteral("[%1] : %2").arg(rawValue(type).toUpper(), message);
}
