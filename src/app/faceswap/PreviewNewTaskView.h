#pragma once

#include "app/shell/JIN.h"

#include <QScrollArea>

#include <optional>

class GlobalKeys;
class PreviewPictureCard;
class QLabel;

// The detail column beside the new-task page: the pair the next task is made of, the chosen
// portrait above ("人脸"), a column of dots and an arrow, the chosen template below ("垫图"). It
// has no controls; it follows the choice as it changes. The cards are 70 % of the page's width,
// between 80 and 400 points.
class PreviewNewTaskView : public QScrollArea
{
    Q_OBJECT
public:
    explicit PreviewNewTaskView(QWidget *parent = nullptr);
    explicit PreviewNewTaskView(GlobalKeys &keys, QWidget *parent = nullptr);

    // The width of both cards on a page `pageWidth` wide.
    static int cardWidth(qreal pageWidth);
    // What a chosen record shows: its service address as stored, else its local file.
    static std::optional<QUrl> pictureAddress(const std::optional<JIN> &jin);

    PreviewPictureCard *portraitCard() const { return m_portrait; }
    PreviewPictureCard *templateCard() const { return m_template; }
    QLabel *portraitCaption() const { return m_portraitCaption; }
    QLabel *templateCaption() const { return m_templateCaption; }

    static constexpr qreal widthShare = 0.7;
    static constexpr int narrowest = 80;
    static constexpr int widest = 400;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    class Connector;
    void follow();
    void retranslateUi();

    GlobalKeys &m_keys;
    PreviewPictureCard *m_portrait;
    QLabel *m_portraitCaption;
    PreviewPictureCard *m_template;
    QLabel *m_templateCaption;
};
