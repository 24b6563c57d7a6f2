#pragma once

#include <QWidget>

class QLabel;

// The account section's row until the account views are installed: the logo, the stored user's name
// and the subtitle, following every change of the stored user.
class UserBannerPlaceholder : public QWidget
{
    Q_OBJECT
public:
    explicit UserBannerPlaceholder(QWidget *parent = nullptr);

    QString nameText() const;

private:
    void refresh();

    QLabel *m_logo;
    QLabel *m_name;
    QLabel *m_subtitle;
};
