#pragma once

#include <QString>

#include <functional>

// The kit shows its few confirmations (e.g. the pasteboard's) through whatever toast front the app
// installs; the overlay module installs the real one. Without one, the text only goes to the log.
using KitToastPresenter = std::function<void(const QString &title, const QString &subtitle)>;

void setKitToastPresenter(KitToastPresenter presenter);
void showKitToast(const QString &title, const QString &subtitle = {});
