#pragma once

// What the face-swap suites share: the local service with the dev user signed in, a picker that
// answers with given files, and waits on the submission.

#include "IntegrationSupport.h"
#include "PictureFixtures.h"
#include "ServiceTestSupport.h"

#include "VelnoriaAPI/NetworkAPIInteractor.h"
#include "app/faceswap/StatuBarIcon.h"
#include "app/faceswap/StatuBarIconImageView.h"
#include "overlay/ContainerManager.h"
#include "platform/MediaPicker.h"
#include "signin/MainUser.h"
#include "signin/SettingsKeys.h"

#include <QJsonArray>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include <memory>

inline const QString kDevUser = QStringLiteral("u_dev");

// The local service on a free port, the client pointed at it and the dev user stored as signed in.
class SignedInService
{
public:
    explicit SignedInService(QStringList arguments = {QStringLiteral("--quiet")}) : m_service(std::move(arguments)) {}

    bool start()
    {
        if (!m_service.start())
            return false;
        m_probe = std::make_unique<ServiceProbe>(m_service);
        NetworkAPIInteractor::shared().setBaseURL(m_service.originText());
        setTokenAndSettle(QString::fromLatin1(LocalServiceProcess::devToken));
        storeDevUser();
        return true;
    }
    static void storeDevUser()
    {
        VelnoriaUser user;
        user.UserID = kDevUser;
        HankoCreateUserResponse hanko;
        hanko.email = QStringLiteral("dev@tovix.test");
        SettingsKeys::setMainUser(MainUser::create(user, hanko));
    }
    QString errorString() const { return m_service.errorString(); }
    LocalServiceProcess &process() { return m_service; }
    ServiceProbe &probe() { return *m_probe; }

    // The paths of the requests recorded from `from` on, in the order the service answered them.
    QStringList pathsSince(qsizetype from)
    {
        QStringList out;
        const QJsonArray all = m_probe->requests();
        for (qsizetype i = from; i < all.size(); ++i)
            out << all.at(i).toObject().value("path").toString();
        return out;
    }
    qsizetype recorded() { return m_probe->requests().size(); }

private:
    LocalServiceProcess m_service;
    std::unique_ptr<ServiceProbe> m_probe;
};

// The picker answers each request with the next of these files (a test never opens a dialog).
class ScriptedPicker
{
public:
    ScriptedPicker()
    {
        MediaPicker::setPickerHook([this](const MediaPickRequest &request, MediaPickCompletion completion) {
            requests << request;
            if (answers.isEmpty())
                return; // as if the user cancelled
            completion(answers.takeFirst());
        });
    }
    ~ScriptedPicker() { MediaPicker::setPickerHook({}); }
    void answerFile(const QString &path) { answers << MediaPicker::resultFor({QUrl::fromLocalFile(path)}); }
    void answer(const MediaPickResult &result) { answers << result; }

    QList<MediaPickResult> answers;
    QList<MediaPickRequest> requests;
};

// A click on the middle of a slot's picture, as the user makes it.
inline void clickSlot(StatuBarIcon *slot)
{
    const QRect picture = slot->imageView()->pictureRect().translated(slot->imageView()->pos());
    QTest::mouseClick(slot, Qt::LeftButton, Qt::NoModifier, picture.center());
}

// The toasts since the last clear, once `count` of them are there (or the time is up).
inline QStringList waitForToasts(int count, int timeoutMs = 15000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (LogCapture::toasts().size() < count && !deadline.hasExpired())
        QTest::qWait(10);
    return LogCapture::toasts();
}
