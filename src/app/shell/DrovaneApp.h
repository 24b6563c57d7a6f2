#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The application's launch, as main() runs it.
class DrovaneApp
{
public:
    DrovaneApp() = delete;

    // The launch steps, once, on the GUI thread, before the first window: the theme colour
    // #38B2CD, the launch-time slots, the service's origin for the request executor, and the
    // analytics layer with the secret from the settings (which sends nothing), and last the
    // updater, ready with its feed.
    static void initialise();

    // The application's font: the platform's size, Chinese text and colour emoji from the Noto
    // families. After the application object, before the first window.
    static void useAppFont();

    // The version feed: TOVIX_UPDATE_FEED from the environment (development and tests), else the
    // standard suite's "UpdateFeedURL", else the build's address; empty when none is set.
    static QString updateFeedAddress();

    // The link a start was given, as written: the first argument after the program, when it is a
    // link of the app's schemes of reasonable length. Anything else is dropped, with a line that
    // shows none of it (a link's query can hold a token).
    static std::optional<QString> launchURL(const QStringList &arguments);
};
