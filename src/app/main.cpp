#include "AppBasic/LogRedaction.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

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

    QMainWindow window;
    window.setCentralWidget(new QLabel(QStringLiteral("Tovix")));
    window.resize(1200, 1000);
    window.show();
    return app.exec();
}
