#pragma once

// The fixture of the suites that drive a face-swap page against the local service: settings in a
// folder of the suite's own and the service started once; for each test the service's faults
// cleared, the dev user signed in again, a fresh GlobalKeys and view model, and the toasts cleared.
// A suite that adds a page of its own closes it in its cleanup() before calling this one's.

#include "app/faceswap/CreateTaskViewModel.h"
#include "app/shell/GlobalKeys.h"

#include "FaceSwapTestSupport.h"

#include <QTemporaryDir>

class FaceSwapPageSuite : public QObject
{
    Q_OBJECT

protected:
    ServiceProbe &probe() { return m_service.probe(); }

    // The requests to `path` from m_base on, in the order the service answered them.
    QList<QJsonObject> since(const QString &path)
    {
        QList<QJsonObject> out;
        const QJsonArray all = probe().requests();
        for (qsizetype i = m_base; i < all.size(); ++i) {
            if (all.at(i).toObject().value("path").toString() == path)
                out << all.at(i).toObject();
        }
        return out;
    }

    QTemporaryDir m_config;
    SignedInService m_service;
    std::unique_ptr<GlobalKeys> m_keys;
    std::unique_ptr<CreateTaskViewModel> m_model;
    qsizetype m_base = 0; // the requests recorded before the test began, or before the part it looks at

protected Q_SLOTS:
    void initTestCase()
    {
        qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
        ContainerManager::shared(); // before the capture, whose toast hook must win
        LogCapture::install();
        QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
    }
    void init()
    {
        QVERIFY(probe().clearFaults());
        MainUser::setToken(QString::fromLatin1(LocalServiceProcess::devToken));
        SignedInService::storeDevUser();
        m_keys = std::make_unique<GlobalKeys>();
        m_model = std::make_unique<CreateTaskViewModel>(*m_keys);
        m_base = m_service.recorded();
        LogCapture::clear();
    }
    void cleanup()
    {
        m_model.reset();
        m_keys.reset();
        QTest::qWait(20);
    }
};
