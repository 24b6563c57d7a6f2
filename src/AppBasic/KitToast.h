#pragma once

#include <QString>

#include <functional>

// The one toast hook of the modules below the widgets (the pasteboard's confirmation, the service
// client's failures): whatever toast front the app installs shows them; the overlay module installs
// the real one. Without one, the text only goes to the log and there is nothing to clear.
using KitToastPresenter = std::function<void(const QString &title, const QString &subtitle)>;
using KitToastDismisser = std::function<void()>;

void setKitToastPresenter(KitToastPresenter presenter);
void setKitToastDismisser(KitToastDismisser dismisser);
// A plain toast: the subtitle only when not empty, no image, no spinner, the front's usual time.
void showKitToast(const QString &title, const QString &subtitle = {});
// Clears every toast the front shows.
void dismissAllKitToasts();
