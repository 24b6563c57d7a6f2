/*
 * Turns each finished update check into one message box over the window. The updater's signal
 * leads to show(), which replaces a message still on screen, fills a new box according to the kind
 * of result and opens it without waiting for an answer. The update button then hands the release
 * address to openReleasePage(), which checks it before the desktop gets it.
 */
#include "app/shell/UpdateAlert.h"

#include "app/shell/ShellLog.h"
#include "language/Localized.h"
#include "platform/Updater.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

UpdateAlert::UpdateAlert(QWidget *window, Updater &updater) : QObject(window), m_window(window)
{
    connect(&updater, &Updater::checkFinished, this, &UpdateAlert::show);
}

bool UpdateAlert::openReleasePage(const QString &address)
{
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != u"https" || url.host().isEmpty()) {
        qCInfo(lcShell).noquote() << QStringLiteral("Invalid URL: %1").arg(address.left(300));
        return false;
    }
    return QDesktopServices::openUrl(url);
}

void UpdateAlert::show(const UpdateCheckResult &result)
{
    // Keeps it to one message at a time. The old box deletes itself on closing, and the QPointer
    // becomes null when a box is deleted, so message() leaves no dangling pointer.
    if (m_message)
        m_message->close();
    auto *box = new QMessageBox(m_window);
    box->setObjectName(QStringLiteral("UpdateAlert"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    switch (result.kind) {
    case UpdateCheckResult::Kind::newer: {
        box->setIcon(QMessageBox::Information);
        box->setText(localized(QStringLiteral("发现新版本")));
        box->setInformativeText(QStringLiteral("Version %1 \n\n%2").arg(result.version, result.releaseNotes));
        QPushButton *update = box->addButton(localized(QStringLiteral("立即更新")), QMessageBox::AcceptRole);
        box->addButton(localized(QStringLiteral("以后再说")), QMessageBox::RejectRole);
        box->setDefaultButton(update);
        // The address is copied into the lambda because the click comes after show() has returned,
        // when the result reference may no longer be valid.
        connect(update, &QPushButton::clicked, box, [page = result.releasePage] { openReleasePage(page); });
        break;
    }
    // This kind and the two below add no button; QMessageBox then supplies its own OK button.
    case UpdateCheckResult::Kind::upToDate:
        box->setIcon(QMessageBox::Information);
        box->setText(localized(QStringLiteral("update_up_to_date")));
        box->setInformativeText(localized(QStringLiteral("update_latest_version")).arg(QCoreApplication::applicationVersion()));
        break;
    case UpdateCheckResult::Kind::malformed:
        box->setIcon(QMessageBox::Warning);
        box->setText(localized(QStringLiteral("update_feed_malformed")));
        box->setInformativeText(localized(QStringLiteral("update_feed_malformed_detail")));
        break;
    case UpdateCheckResult::Kind::failed:
        box->setIcon(QMessageBox::Warning);
        box->setText(localized(QStringLiteral("update_check_failed")));
        box->setInformativeText(QStringLiteral("%1\n(%2)").arg(localized(QStringLiteral("update_check_failed_detail")),
                                                             result.detail));
        break;
    }
    // Has to follow the switch, since the title repeats the text chosen there.
    box->setWindowTitle(box->text());
    m_message = box;
    box->open();
}
