#pragma once

#include "platform/ShareMenu.h"

#include <QToolButton>

#include <optional>

class QMenu;

// "分享" menus listing the app's share services for a picture or a text, each with its icon.
QMenu *imageShareMenu(const QImage &image, QWidget *parent, const QString &suggestedName = {});
QMenu *textShareMenu(const QString &text, QWidget *parent);

// A share button: pops the share menu for its content under itself; shows nothing while there is
// no content.
class SharingButton : public QToolButton
{
    Q_OBJECT
public:
    explicit SharingButton(QWidget *parent = nullptr);

    void setShareContent(const std::optional<ShareItem> &content);
    const std::optional<ShareItem> &shareContent() const { return m_content; }
    void showShare();

private:
    void retranslateUi();
    std::optional<ShareItem> m_content;
};
