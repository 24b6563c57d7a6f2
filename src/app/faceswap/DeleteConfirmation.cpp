/*
 * Builds a message box that frees itself on closing and reports the choice through a callback. ask
 * returns as soon as the box is open; the finished signal later compares the clicked button with
 * the delete button and passes on the result.
 */
#include "app/faceswap/DeleteConfirmation.h"

#include "language/Localized.h"

#include <QMessageBox>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>

namespace {
constexpr int kPictureSide = 64;
} // namespace

namespace DeleteConfirmation {

void ask(QWidget *parent, const QImage &picture, std::function<void(bool confirmed)> answer)
{
    auto *box = new QMessageBox(parent ? parent->window() : nullptr);
    box->setObjectName(QLatin1String(dialogName));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->setText(localized(QStringLiteral("确定删除这张图片吗？")));
    box->setInformativeText(localized(QStringLiteral("图片会从你的账户中移除，无法恢复。")));
    if (!picture.isNull()) {
        // Scales in device pixels, then tags the ratio: at ratio 2 the picture fits 128 x 128
        // pixels but takes up 64 x 64 on screen, staying sharp.
        QPixmap shown = QPixmap::fromImage(picture.scaled(QSize(kPictureSide, kPictureSide) * picture.devicePixelRatio(),
                                                          Qt::KeepAspectRatio, Qt::SmoothTransformation));
        shown.setDevicePixelRatio(picture.devicePixelRatio());
        box->setIconPixmap(shown);
    } else {
        box->setIcon(QMessageBox::Question);
    }
    QPushButton *remove = box->addButton(localized(QStringLiteral("删除")), QMessageBox::DestructiveRole);
    QPushButton *keep = box->addButton(localized(QStringLiteral("取消")), QMessageBox::RejectRole);
    box->setDefaultButton(keep);
    // Escape counts as a click on this button, so it yields false.
    box->setEscapeButton(keep);
    const QPointer<QPushButton> removeButton(remove);
    QObject::connect(box, &QMessageBox::finished, box, [box, removeButton, answer = std::move(answer)] {
        const bool confirmed = removeButton && box->clickedButton() == removeButton;
        if (answer)
            answer(confirmed);
    });
    box->open();
}

} // namespace DeleteConfirmation
