/*
 * Declares the log levels, their text form and the interface a logger implements, so that callers
 * can log without knowing where the lines go.
 */
#pragma once

#include <QString>

#include <optional>

enum class OverlayContainerLogType { debug, info, notice, error, fault };
QString rawValue(OverlayContainerLogType type);
// Gives nullopt for text that names no type.
std::optional<OverlayContainerLogType> overlayContainerLogTypeFromRawValue(const QString &text);

class OverlayContainerLoggerProtocol
{
public:
    virtual ~OverlayContainerLoggerProtocol() = default;
    virtual void log(OverlayContainerLogType type, const QString &message) = 0;
};

// Writes "[TYPE] : message" as one plain log line.
class OverlayContainerDefaultLogger : public OverlayContainerLoggerProtocol
{
public:
    void log(OverlayContainerLogType type, const QString &message) override;
};
