#include "AppBasic/LogRedaction.h"
#include "app/FirstPaintReporter.h"
#include "app/PlaceholderWindow.h"
#include "language/ColorSchemeSettings.h"
#include "language/LanguageManagerView.h"
#include "language/LanguageSettings.h"
#include "overlay/HUDContainerConfiguration.h"
#include "signin/LaunchValues.h"
#include "signin/TokenStore.h"

#include <QApplication>

#include <unistd.h>

int main(int argc, char *argv[])
{
    installRedactingMessageHandler();
    // The web engine refuses to start as root with its sandbox; normal users keep it.
    if (::geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");

    QApplication::setApplicationName(QStringLiteral("Tovix"));
    QApplication::setApplicationDisplayName(QStringLiteral("Tovix"));
    QApplication::setOrganizationName(QStringLiteral("Tovix"));
    QApplication::setOrganizationDomain(QStringLiteral("tovix.app"));
    QApplication::setDesktopFileName(QStringLiteral("app.tovix.Tovix"));
    QApplication app(argc, argv);

    QFont font = QApplication::font();
    font.setFamilies({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Color Emoji")});
    QApplication::setFont(font);

    // The shared settings belong to the GUI thread: create them here, before any other thread asks.
    LanguageSettings::shared();
    ColorSchemeSettings::shared();
    installOverlayToastPresenter();
    writeLaunchValues();
    TokenStore::shared().load();

    LanguageManagerView root([] { return new PlaceholderWindow; });
    root.resize(1200, 1000);
    reportFirstPaint(&root);
    root.show();
    return app.exec();
}
