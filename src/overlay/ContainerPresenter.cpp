/*
 * Turns changes of a PresentationFlag into show and dismiss actions, remembering the identifier of
 * the latest showing so that a later false can dismiss it. A null flag connects nothing.
 */
#include "overlay/ContainerPresenter.h"

#include "overlay/ContainerManager.h"
#include "overlay/PresentationFlag.h"

ContainerPresenter::ContainerPresenter(const QString &container, AnyContainerView view,
                                       ContainerViewConfiguration configuration,
                                       std::shared_ptr<PresentationFlag> isPresented, bool animated,
                                       ContainerManager *manager, QObject *parent)
    : QObject(parent), m_container(container), m_view(std::move(view)), m_animated(animated),
      m_configuration(std::move(configuration)), m_isPresented(std::move(isPresented)),
      m_manager(manager ? *manager : ContainerManager::shared())
{
    if (m_isPresented)
        connect(m_isPresented.get(), &PresentationFlag::changed, this, &ContainerPresenter::isPresentedDidChange);
}

void ContainerPresenter::isPresentedDidChange()
{
    if (m_isPresented->value()) {
        // Always animated in; the flag goes with it so the container can set it back.
        m_identifiableViewID =
            m_manager.show(m_view, std::nullopt, m_container, m_configuration, m_isPresented, true);
        return;
    }
    // Empty if the flag was never true or the last show found no container.
    if (!m_identifiableViewID)
        return;
    // When the container itself dismissed the view and reset the flag, this sends a dismiss for an
    // identifier already gone, which the queue handler ignores.
    if (const auto publisher = m_manager.getPublisher(m_container))
        (*publisher)->send(OverlayContainerAction::dismiss(*m_identifiableViewID, m_animated));
}
