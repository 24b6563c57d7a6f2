#pragma once

#include "app/shell/SettingCellModel.h"

#include <QAbstractButton>

class QHBoxLayout;
class QLabel;
class RemoteImageView;

// Draws one settings row, left to right: its icon (22), its round picture (36, "person.circle"
// while it loads, faded in), its emoji, its text, a gap, its sub-text, its right view and, for a
// row with an action, the trailing icon. The whole row is one flat button; a click runs the action
// when there is one.
class SettingViewCell : public QAbstractButton
{
    Q_OBJECT
public:
    explicit SettingViewCell(const SettingCellModel &model, QWidget *parent = nullptr);

    // Redraws the row; the right view is made again only when its id changes.
    void setModel(const SettingCellModel &model);
    const SettingCellModel &model() const { return m_model; }

    // The parts, each null or hidden when the row has none.
    QLabel *iconLabel() const { return m_icon; }
    RemoteImageView *picture() const { return m_picture; }
    QLabel *emojiLabel() const { return m_emoji; }
    QLabel *textLabel() const { return m_text; }
    QLabel *subTextLabel() const { return m_subText; }
    QWidget *rightView() const { return m_rightView; }
    QLabel *trailingLabel() const { return m_trailing; }

    QSize sizeHint() const override;

    static constexpr int iconSide = 22;
    static constexpr int pictureSide = 36;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void render();

    SettingCellModel m_model;
    QHBoxLayout *m_layout;
    QLabel *m_icon;
    RemoteImageView *m_picture;
    QLabel *m_emoji;
    QLabel *m_text;
    QLabel *m_subText;
    QWidget *m_rightView = nullptr;
    QLabel *m_trailing;
};
