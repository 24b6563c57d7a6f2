/*
 * Asks a yes/no question in a message box and turns whatever ends it into one call of the asker's
 * function. ask() creates the dialog, ties both its finish and its destruction to one shared
 * reply, and opens it without blocking, so the answer comes later through a signal. The
 * constructor adds the buttons without text, and retranslateUi() fills in the texts, at the start
 * and on a language change.
 */
#include "AppAccountLogin/SignInConfirmationDialog.h"

#include "AppAccountLogin/ModuleBundle.h"
#include "language/LanguageSettings.h"

#include <QApplication>
#include <QMainWindow>
#include <QPushButton>

namespace {

// The app's window: the one a person sees, else the active one.
QWidget *appWindow()
{
    // Hidden main windows are passed over. The active window may be null, and then the dialog has
    // no parent and becomes application-modal.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMainWindow *>(widget) && widget->isVisible())
            return widget;
    }
    return QApplication::activeWindow();
}

} // namespace

SignInConfirmationDialog::SignInConfirmationDialog(const QString &email, QWidget *parent)
    : QMessageBox(parent), m_email(email)
{
    setObjectName(QStringLiteral("SignInConfirmationDialog"));
    setIcon(QMessageBox::Question);
    // The e-mail comes from the link: never read as markup.
    setTextFormat(Qt::PlainText);
    m_signIn = addButton(QString(), QMessageBox::AcceptRole);
    m_cancel = addButton(QString(), QMessageBox::RejectRole);
    setDefaultButton(m_cancel);
    setEscapeButton(m_cancel);
    setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    retranslateUi();
    retranslateOnLanguageChange(this, [this] { retranslateUi(); });
}

void SignInConfirmationDialog::retranslateUi()
{
    setWindowTitle(accountLocalized(QStringLiteral("确认登录")));
    setText(accountLocalized(QStringLiteral("要以 %1 登录吗？")).arg(m_email));
    setInformativeText(accountLocalized(QStringLiteral("sign_in_link_from_outside")));
    m_signIn->setText(accountLocalized(QStringLiteral("登录")));
    m_cancel->setText(accountLocalized(QStringLiteral("取消")));
}

SignInConfirmationDialog *SignInConfirmationDialog::ask(const QString &email, std::function<void(bool accepted)> answer)
{
    auto *dialog = new SignInConfirmationDialog(email, appWindow());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Exactly one answer, also when the window takes the dialog with it.
    auto pending = std::make_shared<std::function<void(bool)>>(std::move(answer));
    const auto reply = [pending](bool accepted) {
        // The function is taken out before it is called, so "destroyed" coming after "finished"
        // finds nothing left to call.
        if (auto call = std::exchange(*pending, nullptr))
            call(accepted);
    };
    connect(dialog, &QDialog::finished, dialog, [dialog, reply] { reply(dialog->clickedButton() == dialog->m_signIn); });
    // The receiver is qApp because the dialog is already being torn down here; the lambda
    // therefore reads no button and simply declines.
    connect(dialog, &QObject::destroyed, qApp, [reply] { reply(false); });
    dialog->open();
    return dialog;
}
