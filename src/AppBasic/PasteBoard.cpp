/*
 * Puts text on the desktop clipboard and reads it back; a copy is handed to runOnMain, while a
 * paste must answer its caller directly and so gives nothing off the GUI thread.
 */
#include "AppBasic/PasteBoard.h"

#include "AppBasic/Dispatch.h"
#include "AppBasic/KitToast.h"

#include <QClipboard>
#include <QDebug>
#include <QGuiApplication>
#include <QMimeData>

void PasteBoard::copy(const QString &text)
{
    // The text is captured by value, so the work does not depend on the caller's string still
    // existing.
    runOnMain([text] {
        if (QClipboard *clipboard = QGuiApplication::clipboard()) {
            clipboard->clear();
            clipboard->setText(text);
        }
        // Shown even if the desktop refused the text: there is no sign of acceptance to test.
        showKitToast(QStringLiteral("拷贝成功"));
    });
}

std::optional<QString> PasteBoard::paste()
{
    if (!isMainThread()) {
        qWarning() << "PasteBoard::paste called off the GUI thread";
        return std::nullopt;
    }
    QClipboard *clipboard = QGuiApplication::clipboard();
    const QMimeData *data = clipboard ? clipboard->mimeData() : nullptr;
    if (!data || !data->hasText())
        return std::nullopt;
    return data->text();
}
