#include "app/shell/AnalyticsSDK.h"

#include "app/shell/ShellLog.h"

namespace {

struct State {
    bool started = false;
    QList<AnalyticsSDK::Service> services;
};

State &state()
{
    static State s; // written once, on the GUI thread, at launch
    return s;
}

} // namespace

void AnalyticsSDK::start(const QString &appSecret, const QList<Service> &services)
{
    if (state().started)
        return;
    state().started = true;
    state().services = services;
    // The secret is never printed; only whether one is set.
    qCInfo(lcShell).noquote() << "Analytics: started with" << services.size() << "services,"
                              << (appSecret.isEmpty() ? "no app secret;" : "an app secret;") << "nothing is sent";
}

bool AnalyticsSDK::isStarted()
{
    return state().started;
}

QList<AnalyticsSDK::Service> AnalyticsSDK::startedServices()
{
    return state().services;
}
