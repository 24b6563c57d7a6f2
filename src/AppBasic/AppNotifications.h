#pragma once

#include <QObject>
#include <QVariant>

// The app's named in-process notifications, one signal per name; the argument is the posted object.
class AppNotifications : public QObject
{
    Q_OBJECT
public:
    static AppNotifications &shared();

Q_SIGNALS:
    void JWTExpired(const QVariant &object = {});
    void MainUserDidRefreshedNotification(const QVariant &object = {});
    void go_to_tasks(const QVariant &object = {});
    void go_to_emoji_tasks(const QVariant &object = {});
    void RefreshJINNotificationName(const QVariant &object = {});
    void EXTRA_conflict(const QVariant &object = {});

private:
    AppNotifications() = default;
};
