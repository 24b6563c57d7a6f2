/*
 * Turns a request for media files into a list of URLs or an error text. pick() hands the request
 * to the installed hook, or without one to a file dialog whose filter comes from namePatterns().
 * The dialog's choice passes through resultFor() before the completion hears it. The hook is the
 * one piece of shared state, guarded by a mutex.
 */
#include "platform/MediaPicker.h"

#include "language/Localized.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QMutex>
#include <QPointer>

namespace {

QMutex hookMutex;
MediaPickerHook &installedHook()
{
    // Built on first use; callers hold hookMutex while they touch the reference.
    static MediaPickerHook hook;
    return hook;
}

void openDialog(const MediaPickRequest &request, MediaPickCompletion completion)
{
    auto *dialog = new QFileDialog(request.parent, request.title);
    // The dialog frees itself once closed. Cancelling emits no urlsSelected, so the completion
    // then never runs.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(request.parent ? Qt::WindowModal : Qt::ApplicationModal);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(request.allowsMultipleSelection ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    const QString patterns = MediaPicker::namePatterns(request.types).join(QLatin1Char(' '));
    const QString name = request.filterName.isEmpty() ? QString() : request.filterName + QLatin1Char(' ');
    // "Pictures" with two patterns gives "Pictures (*.heic *.png)"; without a name only the
    // bracketed part stays.
    dialog->setNameFilter(name + QLatin1Char('(') + patterns + QLatin1Char(')'));
    QObject::connect(dialog, &QFileDialog::urlsSelected, dialog, [completion](const QList<QUrl> &urls) {
        if (completion)
            completion(MediaPicker::resultFor(urls));
    });
    dialog->open();
}

} // namespace

void MediaPicker::setPickerHook(MediaPickerHook hook)
{
    QMutexLocker lock(&hookMutex);
    installedHook() = std::move(hook);
}

void MediaPicker::pick(const MediaPickRequest &request, MediaPickCompletion completion)
{
    MediaPickerHook hook;
    {
        // The hook is copied under the lock and called after it is released: a hook that calls
        // setPickerHook() would otherwise deadlock, as the mutex is not recursive.
        QMutexLocker lock(&hookMutex);
        hook = installedHook();
    }
    if (hook)
        hook(request, std::move(completion));
    else
        openDialog(request, std::move(completion));
}

QStringList MediaPicker::namePatterns(MediaTypeOptions types)
{
    const QMimeDatabase database;
    QStringList out;
    for (const QString &name : types.mimeTypes()) {
        if (name.endsWith(QLatin1String("/*"))) {
            const QString family = name.chopped(1);
            for (const QMimeType &type : database.allMimeTypes()) {
                if (type.name().startsWith(family))
                    out << type.globPatterns();
            }
        } else {
            out << database.mimeTypeForName(name).globPatterns();
        }
    }
    out.sort();
    out.removeDuplicates();
    return out;
}

MediaPickResult MediaPicker::resultFor(const QList<QUrl> &chosen)
{
    // All or nothing: the first unusable file ends the loop with urls still empty, even when
    // earlier ones were good.
    MediaPickResult result;
    for (const QUrl &url : chosen) {
        if (!url.isLocalFile()) {
            result.error = localized(QStringLiteral("只能选择这台电脑上的文件")) + QStringLiteral("：") + url.toDisplayString();
            return result;
        }
        const QFileInfo info(url.toLocalFile());
        if (!info.isFile() || !info.isReadable()) {
            result.error = localized(QStringLiteral("无法读取该文件")) + QStringLiteral("：") + info.fileName();
            return result;
        }
    }
    result.urls = chosen;
    return result;
}
