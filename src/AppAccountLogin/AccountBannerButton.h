#pragma once

#include <QAbstractButton>

class UserBannerPlaceholder;

// The account section's row as a button: the stored user's logo, name and credit, and a press
// (click, Space or Enter) opens the service's profile page, where the service offers sign-out.
// Nobody signed in: the login page.
class AccountBannerButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit AccountBannerButton(QWidget *parent = nullptr);

    UserBannerPlaceholder *banner() const { return m_banner; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void retranslateUi();

    UserBannerPlaceholder *m_banner;
};
