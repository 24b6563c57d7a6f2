#pragma once

#include <QMessageBox>
#include <QObject>
#include <QPointer>

class QWidget;
class Updater;
struct UpdateCheckResult;

// Tells the user what an update check found, in a message over the window: a newer version with
// "发现新版本", its notes and the buttons "立即更新" (opens the release page, when that is an https
// address) and "以后再说"; otherwise that the app is up to date, or why the check failed.
class UpdateAlert : public QObject
{
    Q_OBJECT
public:
    UpdateAlert(QWidget *window, Updater &updater);

    // The message on screen, or null.
    QMessageBox *message() const { return m_message; }

    // Opens the release page only when it is an https address; logs "Invalid URL: …" otherwise.
    static bool openReleasePage(const QString &address);

private:
    void show(const UpdateCheckResult &result);

    QPointer<QWidget> m_window;
    QPointer<QMessageBox> m_message;
};
