#pragma once

#include <QList>
#include <QString>

// The usage-analytics and crash-report layer of the launch. It sends nothing anywhere: no service
// is configured on this platform, and nothing about the user leaves the machine. The app secret
// comes from a setting ("AnalyticsAppSecret", empty by default), never from the source.
class AnalyticsSDK
{
public:
    enum class Service { Analytics, Crashes };

    AnalyticsSDK() = delete;

    // Records what was asked for, once per process; crashes are left to the system's own tools.
    static void start(const QString &appSecret, const QList<Service> &services);
    static bool isStarted();
    static QList<Service> startedServices();
};
