#pragma once

#include "app/shell/AppPage.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QVBoxLayout;

// One column of the split view: the page's title above its view, or the empty placeholder when
// there is no page. The view is built anew only when the page's identity changes, so a page keeps
// its state while the same page is shown again.
class PageHost : public QWidget
{
    Q_OBJECT
public:
    // Content column: pages with one hash are one page. Detail column: pages are one when equal.
    enum class Identity { ByHash, ByEquality };
    using ViewBuilder = std::function<QWidget *(const AppPage &page, QWidget *parent)>;

    PageHost(Identity identity, QWidget *parent = nullptr);

    void setViewBuilder(ViewBuilder builder) { m_builder = std::move(builder); }
    void showPage(const std::optional<AppPage> &page);

    const std::optional<AppPage> &page() const { return m_page; }
    // The page's view, or the placeholder.
    QWidget *view() const { return m_view; }
    QLabel *titleLabel() const { return m_title; }

    static constexpr double placeholderHeight = 80;

private:
    bool samePage(const std::optional<AppPage> &page) const;
    void retranslateUi();

    Identity m_identity;
    ViewBuilder m_builder;
    std::optional<AppPage> m_page;
    QVBoxLayout *m_layout;
    QLabel *m_title;
    QPointer<QWidget> m_view;
    bool m_built = false;
};
