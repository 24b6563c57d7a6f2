// Reads the shared suite in a process of its own, as the app does at its next start.
#include "AppBasic/AppSettings.h"
#include "signin/AppEnviroment.h"
#include "signin/SettingsKeys.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const MainUserPtr user = SettingsKeys::mainUser();
    // A missing user prints "none", while a user without an ID prints "(no id)", so the two cases
    // stay distinguishable.
    out << "user " << (user ? user->userID().value_or(QStringLiteral("(no id)")) : QStringLiteral("none")) << '\n';
    out << "json " << (user ? QString::fromUtf8(user->toJSONText()) : QStringLiteral("-")) << '\n';
    const VelnoriaExtraSetting extra = SettingsKeys::extraSetting();
    out << "extra " << extra.inReviewVersion << ' ' << extra.blacklist.join(u',') << '\n';
    out << "first " << (SettingsKeys::appIsFirstInstalled() ? 1 : 0) << '\n';
    // Reads the entry directly under its stored name instead of through mainUser(), so the output
    // shows the stored text even when the first line says "none".
    out << "raw " << AppSettings::shared()
                         .value(AppEnviroment::sharedDefaults(), SettingsKeys::storedName(SettingsKeys::Key::mainUser))
                         .toString()
        << '\n';
    return 0;
}
