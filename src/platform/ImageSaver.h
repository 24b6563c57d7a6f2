#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

// What the save dialog is asked for.
struct SaveDialogRequest
{
    QString title;            // "Save Image", in the chosen language
    QString proposedName;     // already made safe as a file name, without a suffix
    QStringList suffixes;     // the types offered, in order
    QWidget *parent = nullptr;
};

// Shows the save dialog; returns the chosen path, or an empty text when the user cancelled.
using SaveDialogHook = std::function<QString(const SaveDialogRequest &request)>;

// Saves a picture where the user chooses. The file is encoded by the suffix chosen (PNG, or JPEG
// at full quality with transparency flattened on white) and written atomically.
class ImageSaver
{
public:
    // saved, stage: (false, 0) nothing to save; (false, 2) cancelled; (false, 3) not written;
    // (true, 3) written.
    using Completion = std::function<void(bool saved, int stage)>;

    // A name is proposed from `name` (see sanitizedFileName), else "Velnoria Snapshot". Without an
    // image nothing happens: the completion hears (false, 0) when there is no data either, and
    // data alone is never written. GUI thread; the dialog is modal. The picture is encoded and
    // written on a worker: the completion hears (true or false, 3) later, on this thread.
    static void save(const std::optional<QString> &name, const QImage &image,
                     const std::optional<QByteArray> &data = std::nullopt, Completion completion = {},
                     QWidget *parent = nullptr);

    // Tests put their own dialog here; an empty hook restores the real one.
    static void setSaveDialogHook(SaveDialogHook hook);

    static QString defaultFileName() { return QStringLiteral("Velnoria Snapshot"); }
    static QStringList allowedSuffixes() { return {QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg")}; }
    // The dialog's file type filters, in the chosen language: PNG, then JPEG.
    static QStringList nameFilters();

    // A file name made from text that came from elsewhere (a service id): no path separators, no
    // control characters, no leading dots or spaces, at most 120 characters; the default name
    // when nothing is left.
    static QString sanitizedFileName(const QString &text);

    // Encodes by the path's suffix ("png", "jpg", "jpeg"; none → PNG with ".png" added) and writes
    // atomically. On failure returns false and a description in the chosen language.
    static bool writeImage(const QImage &image, QString path, QString *error = nullptr, QString *writtenPath = nullptr);

    // The image as JPEG would store it: transparent parts on white.
    static QImage flattenedOnWhite(const QImage &image);
};
