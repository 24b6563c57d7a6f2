#pragma once

#include <QIcon>
#include <QImage>
#include <QList>
#include <QString>
#include <QUrl>

#include <functional>

class QMenu;
class QWidget;

// What is shared: a picture, a link, a text, or several of them.
struct ShareItem
{
    QImage image;
    QUrl link;
    QString text;
    QString suggestedName; // for saving; made safe before use

    static ShareItem ofImage(const QImage &image, const QString &name = {});
    static ShareItem ofText(const QString &text);
    static ShareItem ofLink(const QUrl &link);
};

// One way of sharing. `symbol` names the kit icon for it.
struct ShareService
{
    QString id;     // "copyImage", "copyLink", "copyText", "save", "openWithDefaultApplication"
    QString title;
    QString symbol;
    std::function<void(const ShareItem &item, QWidget *parent)> perform;
};

// The desktop has no system share sheet, so the app offers its own: copy the picture, copy the
// link, copy the text, save the picture, open the picture with the default application. Only
// the services that fit the item are listed, always in that order.
QList<ShareService> shareServices(const ShareItem &item);

// Fills `menu` with the services for `item`; `icon` turns a symbol name into an icon (optional).
void fillShareMenu(QMenu *menu, const ShareItem &item, const std::function<QIcon(const QString &)> &icon = {});

// Opens the menu under `anchor` (its bottom-left corner).
void showShareMenu(QWidget *anchor, const ShareItem &item, const std::function<QIcon(const QString &)> &icon = {});

// Where "open with the default application" puts its pictures: a private folder of this run,
// removed at exit. Test hook: the opener (QDesktopServices::openUrl unless set).
void setShareOpenerForTesting(std::function<bool(const QUrl &)> opener);
