#pragma once

#include <QMessageBox>

#include <functional>

// "Sign in as <e-mail>?", asked before a sign-in link that came from outside the app (a browser,
// or any program of the user's) is taken. Window-modal over the app's window; "Cancel" is the
// default, and Esc or closing the dialog also decline. The e-mail is shown as plain text.
class SignInConfirmationDialog : public QMessageBox
{
    Q_OBJECT
public:
    explicit SignInConfirmationDialog(const QString &email, QWidget *parent = nullptr);

    QString email() const { return m_email; }
    QPushButton *signInButton() const { return m_signIn; }
    QPushButton *cancelButton() const { return m_cancel; }

    // Opens the dialog over the app's window (deleted when it closes) and calls `answer` once with
    // the person's reply.
    static SignInConfirmationDialog *ask(const QString &email, std::function<void(bool accepted)> answer);

private:
    void retranslateUi();

    QString m_email;
    QPushButton *m_signIn;
    QPushButton *m_cancel;
};
