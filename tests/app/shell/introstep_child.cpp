// One start of the app, as far as the first-run state goes: the window's launch actions, then the
// hint advance the window makes when it sees a signed-in user, with the real delays. Prints what
// the first-install flag was and the stored step once every scheduled store has run.
#include "AppBasic/AppSettings.h"
#include "app/shell/AccountHooks.h"
#include "app/shell/IntroStep.h"
#include "app/shell/MainWindowEvents.h"
#include "app/shell/PageRegistry.h"
#include "app/shell/ThreeStore.h"
#include "overlay/SheetHost.h"
#include "signin/SettingsKeys.h"

#include <QApplication>
#include <QTextStream>
#include <QTimer>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTextStream out(stdout);
    out << "first " << (SettingsKeys::appIsFirstInstalled() ? 1 : 0) << Qt::endl;

    QObject window;
    ThreeStore store;
    PageRegistry pages;
    AccountHooks account;
    AppHUDGlobalKeys sheets;
    MainWindowEvents events(&window, store, pages, account, sheets);
    events.runLaunchActions();

    int pending = 0;
    const auto report = [&] {
        const std::optional<IntroStep> step = CurrentIntroStep::value();
        out << "step " << (step ? QString::number(int(*step)) : QStringLiteral("none")) << Qt::endl;
        AppSettings::shared().sync();
        app.quit();
    };
    advanceIntroStep([&](double seconds, std::function<void()> block) {
        ++pending;
        mainQueueScheduler()(seconds, [&, block = std::move(block)] {
            block();
            if (--pending == 0)
                report();
        });
    });
    if (pending == 0)
        QTimer::singleShot(0, &app, report);
    return app.exec();
}
