/*
 * Builds share menus for a picture or a text and runs a button that opens one for the content it
 * holds. Both menu functions wrap their input in a ShareItem and go through one helper. The
 * button's visibility follows its content, so setShareContent is what brings it on screen.
 */
#include "UIKit/Sharing.h"

#include "UIKit/KitIcon.h"
#include "UIKit/KitText.h"

#include <QMenu>

namespace {

QMenu *shareMenu(const ShareItem &item, QWidget *parent)
{
    // The parent owns the menu; with a null parent, deleting it is up to the caller.
    auto *menu = new QMenu(kitLocalized(QStringLiteral("分享")), parent);
    menu->setIcon(kitIcon(QStringLiteral("square.and.arrow.up")));
    fillShareMenu(menu, item, [](const QString &symbol) { return kitIcon(symbol); });
    return menu;
}

} // namespace

QMenu *imageShareMenu(const QImage &image, QWidget *parent, const QString &suggestedName)
{
    return shareMenu(ShareItem::ofImage(image, suggestedName), parent);
}

QMenu *textShareMenu(const QString &text, QWidget *parent) { return shareMenu(ShareItem::ofText(text), parent); }

SharingButton::SharingButton(QWidget *parent) : QToolButton(parent)
{
    setIcon(kitIcon(QStringLiteral("square.and.arrow.up")));
    setAutoRaise(true);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    connect(this, &QToolButton::clicked, this, &SharingButton::showShare);
    retranslateUi();
    onLanguageChanged(this, [this] { retranslateUi(); });
    setVisible(false);
}

void SharingButton::retranslateUi() { setToolTip(kitLocalized(QStringLiteral("分享"))); }

void SharingButton::setShareContent(const std::optional<ShareItem> &content)
{
    m_content = content;
    setVisible(content.has_value());
}

void SharingButton::showShare()
{
    // This method is public and can be called without content, when dereferencing the optional
    // would be undefined.
    if (!m_content)
        return;
    showShareMenu(this, *m_content, [](const QString &symbol) { return kitIcon(symbol); });
}
