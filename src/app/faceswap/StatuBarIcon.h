#pragma once

#include "platform/MediaPicker.h"

#include <QAbstractButton>
#include <QColor>
#include <QUrl>
#include <QWidget>

#include <optional>

class GlobalKeys;
class StatuBarIconImageView;

// One slot of the new-task status bar: the chosen portrait (the avatar slot) or template. A click
// (or Space/Enter) opens the file picker for a picture from disk, which becomes the slot's choice;
// the red badge (or Delete) empties the slot.
class StatuBarIcon : public QWidget
{
    Q_OBJECT
public:
    StatuBarIcon(bool isAvatar, GlobalKeys &keys, QWidget *parent = nullptr);

    static constexpr qreal imgSizeW = 30;

    bool isAvatar() const { return m_isAvatar; }
    // The address shown; the delete badge shows with it.
    void setUrl(const std::optional<QUrl> &url);
    std::optional<QUrl> url() const;
    void setPlaceholderTint(const QColor &tint);

    StatuBarIconImageView *imageView() const { return m_image; }
    QAbstractButton *deleteButton() const { return m_delete; }

    // Opens the picker; what the user picks lands in the app-wide selection.
    void openPicker();
    // The picker's outcome: a toast for an error, else the first file (or none) as the choice.
    void pickerCompleted(const MediaPickResult &result);

    void retranslateUi();

Q_SIGNALS:
    void deleteRequested();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_isAvatar;
    GlobalKeys &m_keys;
    StatuBarIconImageView *m_image;
    QAbstractButton *m_delete;
};
