/*
 * Keeps one title label and one replaceable view in a column without gaps. showPage() compares the
 * new page with the stored one and either keeps the view or deletes it and builds another, falling
 * back to the placeholder when there is no page, no builder or no widget. The title text is
 * derived from the stored page, so a language change can redo it alone.
 */
#include "app/shell/PageHost.h"

#include "UIKit/SmallViews.h"
#include "language/LanguageSettings.h"
#include "language/Localized.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {
constexpr int kTitleMargin = 12;
} // namespace

PageHost::PageHost(Identity identity, QWidget *parent) : QWidget(parent), m_identity(identity)
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("pageTitle"));
    m_title->setContentsMargins(kTitleMargin, kTitleMargin, kTitleMargin, kTitleMargin / 2);
    QFont font = m_title->font();
    font.setPointSizeF(font.pointSizeF() * 1.25);
    font.setWeight(QFont::DemiBold);
    m_title->setFont(font);
    m_layout->addWidget(m_title);
    showPage(std::nullopt);
    retranslateOnLanguageChange(this, [this] { retranslateUi(); });
}

// No page equals no page, and a page never equals none; the identity rule applies only when both
// exist.
bool PageHost::samePage(const std::optional<AppPage> &page) const
{
    if (!m_page || !page)
        return !m_page && !page;
    return m_identity == Identity::ByHash ? qHash(*m_page) == qHash(*page) : *m_page == *page;
}

void PageHost::showPage(const std::optional<AppPage> &page)
{
    // The constructor shows "no page" while m_page is already empty; without m_built that call
    // would count as a repeat and leave no view.
    if (m_built && samePage(page)) {
        m_page = page;
        return;
    }
    m_built = true;
    m_page = page;
    if (m_view) {
        m_layout->removeWidget(m_view);
        delete m_view.data();
    }
    // A builder may itself return an OutOfBoxEmptyView; the cast below then centres it like the
    // host's own.
    m_view = page && m_builder ? m_builder(*page, this) : nullptr;
    if (!m_view)
        m_view = new OutOfBoxEmptyView(placeholderHeight, this);
    // The placeholder keeps its own height in the middle; a page fills the column.
    const bool placeholder = qobject_cast<OutOfBoxEmptyView *>(m_view) != nullptr;
    m_layout->addWidget(m_view, 1, placeholder ? Qt::AlignCenter : Qt::Alignment());
    m_title->setVisible(page.has_value());
    retranslateUi();
}

void PageHost::retranslateUi()
{
    m_title->setText(m_page ? localized(m_page->title()) : QString());
}
