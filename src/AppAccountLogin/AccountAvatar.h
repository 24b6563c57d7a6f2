#pragma once

#include <QIcon>
#include <QImage>
#include <QUrl>
#include <QWidget>

class QAbstractButton;
class QPainter;
class QVariantAnimation;

// The user's picture as a round badge with a white outline and a soft grey shadow; the logo on
// white until the picture arrives (or for good, when it never does). Editable badges carry a
// pencil button that asks for the profile editor.
class AccountAvatar : public QWidget
{
    Q_OBJECT
public:
    AccountAvatar(int diameter, bool editable, const QIcon &logo, QWidget *parent = nullptr);

    // A picture of the service or, with `userPickedFile`, a file the user just picked. The empty
    // address shows the placeholder and loads nothing.
    void setAddress(const QUrl &url, bool userPickedFile = false);
    QUrl address() const { return m_url; }
    bool showsPicture() const { return !m_image.isNull(); }
    QAbstractButton *editButton() const { return m_edit; }

    QSize sizeHint() const override;

Q_SIGNALS:
    void editRequested();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRectF badgeRect() const;
    void paintBadge(QPainter &painter) const;

    int m_diameter;
    QIcon m_logo;
    QUrl m_url;
    QImage m_image;
    qreal m_opacity = 1.0;
    quint64 m_ticket = 0;
    QAbstractButton *m_edit = nullptr;
    QVariantAnimation *m_fade;
    QImage m_drawn; // the badge as last painted, with what it was painted from
    qreal m_drawnOpacity = -1;
    qint64 m_drawnImage = -1;
};
