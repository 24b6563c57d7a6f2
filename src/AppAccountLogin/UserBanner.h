#pragma once

#include <QAbstractButton>
#include <QIcon>

class AccountAvatar;
class QLabel;
class QStackedLayout;
class QWidget;

// The account card at the foot of the sidebar, following the stored user: the avatar, the name and
// two counts (invitations, then `subtitle` with the tokens) over a slate-to-teal gradient with the
// logo as a watermark; "点击登录" when nobody is signed in. A press (click, Space, Enter) opens the
// current-user sheet.
class UserBanner : public QAbstractButton
{
    Q_OBJECT
public:
    UserBanner(const QIcon &logo, QString subtitleKey, QWidget *parent = nullptr);

    // What the card reads, one text per line.
    QStringList lines() const;
    AccountAvatar *avatar() const { return m_avatar; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();
    void elideName();

    QIcon m_logo;
    QString m_subtitleKey;
    QStackedLayout *m_stack;
    QLabel *m_signIn;
    AccountAvatar *m_avatar;
    QLabel *m_name;
    QString m_fullName;
    QLabel *m_invitations;
    QLabel *m_tokens;
};

// The current-user sheet's page, read afresh from the stored user: the account panel when someone
// is signed in, else the login page.
QWidget *currentUserSheetContent(const QIcon &logo);
// Presents that sheet through the shared sheet host (or, with false, hides the shared sheet).
void showAccountSheet(bool show, const QIcon &logo);
