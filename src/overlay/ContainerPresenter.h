#pragma once

#include "overlay/IdentifiableContainerView.h"

#include <QObject>

#include <memory>
#include <optional>

class ContainerManager;
class PresentationFlag;

// Ties a presentation flag to the showing and dismissing of a view in a named container: each change
// of the flag to true shows the view (always animated), each change to false dismisses the showing of
// the true before it (with `animated`). The flag's value when the presenter is made shows nothing.
class ContainerPresenter : public QObject
{
    Q_OBJECT
public:
    ContainerPresenter(const QString &container, AnyContainerView view, ContainerViewConfiguration configuration,
                       std::shared_ptr<PresentationFlag> isPresented, bool animated,
                       ContainerManager *manager = nullptr, QObject *parent = nullptr);

    std::optional<QUuid> identifiableViewID() const { return m_identifiableViewID; }
    const std::shared_ptr<PresentationFlag> &isPresented() const { return m_isPresented; }

private:
    void isPresentedDidChange();

    QString m_container;
    AnyContainerView m_view;
    bool m_animated;
    ContainerViewConfiguration m_configuration;
    std::shared_ptr<PresentationFlag> m_isPresented;
    ContainerManager &m_manager;
    std::optional<QUuid> m_identifiableViewID;
};
