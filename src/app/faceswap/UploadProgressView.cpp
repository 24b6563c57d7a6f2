/*
 * Shows two rows, each a picture beside an upload bar, and keeps the bars current. The constructor
 * reads the pictures once, while refresh() reads the selection and the view model's progress map
 * again whenever either signals a change. rowProgress() turns one selection and the map into the
 * fraction handed to a bar. Titles take a separate path, set at construction and again on a
 * language change.
 */
#include "app/faceswap/UploadProgressView.h"

#include "app/faceswap/CreateTaskViewModel.h"
#include "app/faceswap/StatuBarIconImageView.h"
#include "app/faceswap/UploadProgressViewLine.h"
#include "app/shell/GlobalKeys.h"
#include "language/LanguageSettings.h"
#include "language/Localized.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// No selection and a selected picture without an address both come out as an empty optional, so
// setUrl() has one empty case.
std::optional<QUrl> displayOf(const std::optional<JIN> &jin)
{
    return jin ? jin->displayURL() : std::nullopt;
}

} // namespace

UploadProgressView::UploadProgressView(QWidget *parent)
    : UploadProgressView(CreateTaskViewModel::shared(), GlobalKeys::shared(), parent)
{
}

UploadProgressView::UploadProgressView(CreateTaskViewModel &viewModel, GlobalKeys &keys, QWidget *parent)
    : QWidget(parent), m_viewModel(viewModel), m_keys(keys),
      m_avatarPicture(new StatuBarIconImageView(pictureEdge, this)),
      m_templatePicture(new StatuBarIconImageView(pictureEdge, this)),
      m_avatarLine(new UploadProgressViewLine(0, {}, this)), m_templateLine(new UploadProgressViewLine(0, {}, this))
{
    // The pictures of this moment; a later change of the selection does not reach them.
    m_avatarPicture->setUrl(displayOf(m_keys.selectedMe()));
    m_templatePicture->setUrl(displayOf(m_keys.selectedJin()));

    auto *rows = new QVBoxLayout(this);
    rows->setContentsMargins(0, 0, 0, 0);
    // Two shadow margins meet between the rows, so both come off the gap: a margin of 2 would
    // leave 5 - 4 = 1. The floor of 0 matters because a box layout takes negative spacing as a
    // request for the style's default.
    rows->setSpacing(std::max(0, rowSpacing - 2 * StatuBarIconImageView::shadowMargin)); // the pictures carry their shadow room
    rows->addStretch(1);
    for (auto [picture, line] : {std::pair{m_avatarPicture, m_avatarLine}, std::pair{m_templatePicture, m_templateLine}}) {
        auto *row = new QHBoxLayout;
        row->addWidget(picture, 0, Qt::AlignVCenter);
        row->addWidget(line, 1, Qt::AlignVCenter);
        rows->addLayout(row);
    }
    rows->addStretch(1);

    connect(&m_viewModel, &CreateTaskViewModel::multipleProgressChanged, this, &UploadProgressView::refresh);
    connect(&m_keys, &GlobalKeys::selectedMeChanged, this, &UploadProgressView::refresh);
    connect(&m_keys, &GlobalKeys::selectedJinChanged, this, &UploadProgressView::refresh);
    retranslateOnLanguageChange(this, [this] { retranslateUi(); });
    // Both lines start with an empty title and progress 0, and the signals above report later
    // changes only, so the first values are set by hand.
    retranslateUi();
    refresh();
}

double UploadProgressView::rowProgress(const std::optional<JIN> &jin, const UploadProgressMap &progress)
{
    if (!jin || !jin->localUrl)
        return 1.0; // nothing to upload
    // The picture's local address is the key. An upload with no entry yet counts as not started,
    // so its bar is empty rather than full.
    const auto it = progress.constFind(*jin->localUrl);
    return it == progress.constEnd() ? 0.0 : *it;
}

void UploadProgressView::retranslateUi()
{
    m_avatarLine->setTitle(localized(QStringLiteral("我的头像")));
    m_templateLine->setTitle(localized(QStringLiteral("背景图像")));
}

void UploadProgressView::refresh()
{
    const UploadProgressMap &progress = m_viewModel.multipleProgress();
    m_avatarLine->setProgress(rowProgress(m_keys.selectedMe(), progress));
    m_templateLine->setProgress(rowProgress(m_keys.selectedJin(), progress));
}
