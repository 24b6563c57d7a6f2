#pragma once

#include "VelnoriaAPI/NetworkAPIInteractor.h"
#include "app/shell/JIN.h"

#include <QUrl>
#include <QWidget>

#include <optional>

class CreateTaskViewModel;
class GlobalKeys;
class StatuBarIconImageView;
class UploadProgressViewLine;

// How far the two pictures of a submission have uploaded: a row for the portrait and one for the
// template, each with its picture and a bar filled to its upload fraction. The pictures are the
// ones chosen when the panel was built; the fractions follow the live selection and progress.
class UploadProgressView : public QWidget
{
    Q_OBJECT
public:
    explicit UploadProgressView(QWidget *parent = nullptr);
    UploadProgressView(CreateTaskViewModel &viewModel, GlobalKeys &keys, QWidget *parent = nullptr);

    static constexpr qreal pictureEdge = 50;
    static constexpr int rowSpacing = 5;
    static constexpr int hostHeight = 200; // the height its host gives it

    // A row's fraction: full for no picture or one already on the service, else its entry in the
    // progress map, else empty.
    static double rowProgress(const std::optional<JIN> &jin, const UploadProgressMap &progress);

    UploadProgressViewLine *avatarLine() const { return m_avatarLine; }
    UploadProgressViewLine *templateLine() const { return m_templateLine; }
    StatuBarIconImageView *avatarPicture() const { return m_avatarPicture; }
    StatuBarIconImageView *templatePicture() const { return m_templatePicture; }

    void retranslateUi();

private:
    void refresh();

    CreateTaskViewModel &m_viewModel;
    GlobalKeys &m_keys;
    StatuBarIconImageView *m_avatarPicture;
    StatuBarIconImageView *m_templatePicture;
    UploadProgressViewLine *m_avatarLine;
    UploadProgressViewLine *m_templateLine;
};
