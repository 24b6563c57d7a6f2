/*
 * Prepares the application at launch and works out where two outside inputs come from.
 * initialise() hands fixed or configured values to shared services and takes the updater's address
 * from updateFeedAddress(). useAppFont() and launchURL() stand apart from it and keep no state
 * here.
 */
#include "app/shell/DrovaneApp.h"

#include "UIKit/Color.h"
#include "VelnoriaAPI/NetworkAPIInteractor.h"
#include "app/shell/AnalyticsSDK.h"
#include "app/shell/ShellLog.h"
#include "app/shell/SingleInstance.h"
#include "AppBasic/AppSettings.h"
#include "platform/Updater.h"
#include "signin/AppEnviroment.h"
#include "signin/LaunchValues.h"

#include <QApplication>
#include <QFont>
#include <QUrl>

#ifndef TOVIX_UPDATE_FEED
#error "TOVIX_UPDATE_FEED must be defined by the build"
#endif

namespace {
const QColor kThemeColor(0x38, 0xB2, 0xCD);
} // namespace

void DrovaneApp::initialise()
{
    Color::setAppThemeColor(kThemeColor);
    writeLaunchValues();
    NetworkAPIInteractor::shared().setBaseURL(AppEnviroment::APIOrigin());
    AnalyticsSDK::start(AppEnviroment::AnalyticsAppSecret(),
                        {AnalyticsSDK::Service::Analytics, AnalyticsSDK::Service::Crashes});
    // StrictMode turns a malformed address into an invalid QUrl instead of a repaired guess.
    Updater::shared().setFeedURL(QUrl(updateFeedAddress(), QUrl::StrictMode));
}

void DrovaneApp::useAppFont()
{
    QFont font = QApplication::font();
    // The order matters: the second family supplies glyphs the first lacks.
    font.setFamilies({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Color Emoji")});
    QApplication::setFont(font);
}

QString DrovaneApp::updateFeedAddress()
{
    // Trimming makes a value of spaces count as unset, so the settings are asked next.
    const QString fromEnvironment = qEnvironmentVariable("TOVIX_UPDATE_FEED").trimmed();
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    const QString fromSettings =
        AppSettings::shared().value(standardSuite(), QStringLiteral("UpdateFeedURL")).toString().trimmed();
    if (!fromSettings.isEmpty())
        return fromSettings;
    // Here the name is the build's macro; inside the quotes above it is plain text.
    return QStringLiteral(TOVIX_UPDATE_FEED);
}

std::optional<QString> DrovaneApp::launchURL(const QStringList &arguments)
{
    if (arguments.size() < 2)
        return std::nullopt;
    std::optional<QString> url = SingleInstance::acceptedURL(arguments.at(1).toUtf8());
    if (!url)
        qCInfo(lcShell) << "Launch: dropped the argument: not a link of the app, or too long";
    return url;
}
