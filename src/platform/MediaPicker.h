#pragma once

#include "platform/MediaTypeOptions.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

class QWidget;

// What the file-open dialog is asked for. The texts are the caller's, already localised.
struct MediaPickRequest
{
    QWidget *parent = nullptr;
    MediaTypeOptions types = MediaTypeOptions::images();
    bool allowsMultipleSelection = false;
    QString title;
    QString filterName; // names the offered types, e.g. "Pictures"
};

// The files chosen, or why they cannot be used.
struct MediaPickResult
{
    QList<QUrl> urls;
    std::optional<QString> error;
};

using MediaPickCompletion = std::function<void(const MediaPickResult &result)>;
// Shows a picker and calls the completion once the user has chosen; never when they cancel.
using MediaPickerHook = std::function<void(const MediaPickRequest &request, MediaPickCompletion completion)>;

// The file-open dialog for pictures and videos, behind a hook that tests replace, so no test
// ever opens a dialog.
class MediaPicker
{
public:
    // Opens the picker window-modally without blocking; the completion runs on the GUI thread.
    // A chosen file that is not on this computer, or cannot be read, comes back as the error.
    static void pick(const MediaPickRequest &request, MediaPickCompletion completion);

    // An empty hook restores the real dialog.
    static void setPickerHook(MediaPickerHook hook);

    // The file name patterns of the offered types ("*.png", "*.heic", …), sorted, no repeats.
    static QStringList namePatterns(MediaTypeOptions types);
    // The dialog's outcome as the completion hears it.
    static MediaPickResult resultFor(const QList<QUrl> &chosen);
};
