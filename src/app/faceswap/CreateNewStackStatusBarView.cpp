/*
 * Shows the app-wide pair of portrait and template and starts a submission from it. A delete
 * request writes to the shared keys, their change signals call refresh(), and that one method
 * derives the slot pictures, tints, arrow and button state from the current pair. The uploading
 * flag takes a separate path, which animates the boxes around the two slots out of the row and
 * back.
 */
#include "app/faceswap/CreateNewStackStatusBarView.h"

#include "UIKit/Color.h"
#include "UIKit/KitIcon.h"
#include "app/faceswap/CreateTaskViewModel.h"
#include "app/faceswap/FaceSwapLog.h"
#include "app/faceswap/StatuBarIcon.h"
#include "app/shell/GlobalKeys.h"
#include "language/LanguageSettings.h"
#include "language/Localized.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVariantAnimation>

namespace {

const QColor kStandardGrey(0x8E, 0x8E, 0x93);
constexpr qreal kArrowWidth = StatuBarIcon::imgSizeW / 2.5;  // 12
constexpr qreal kArrowHeight = StatuBarIcon::imgSizeW / 3;   // 10
constexpr int kArrowPadding = 20;
constexpr int kSpacing = 10;
constexpr int kSlotsAnimationMs = 250;

// "开始": bold white text on a capsule of the theme colour (grey while the pair is not ready).
class SubmitButton : public QAbstractButton
{
public:
    explicit SubmitButton(QWidget *parent) : QAbstractButton(parent)
    {
        QFont f = font();
        f.setBold(true);
        setFont(f);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
    }
    void setFill(const QColor &fill)
    {
        m_fill = fill;
        update();
    }
    // Room for the text plus 16 at each side and 8 above and below: a text of 40 by 20 asks for 72
    // by 36. At that height the corner radius in paintEvent() is min(20, 18) = 18, which makes the
    // ends half circles.
    QSize sizeHint() const override
    {
        const QSize text = fontMetrics().size(Qt::TextSingleLine, this->text());
        return QSize(text.width() + 2 * 16, text.height() + 2 * 8);
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = rect();
        const qreal radius = std::min<qreal>(20, box.height() / 2);
        p.setPen(Qt::NoPen);
        p.setBrush(isDown() ? m_fill.darker(115) : m_fill);
        p.drawRoundedRect(box, radius, radius);
        if (hasFocus()) {
            p.setPen(QPen(palette().color(QPalette::Highlight), 2));
            p.setBrush(Qt::NoBrush);
            // A pen 2 wide straddles its path, so the ring is drawn 1 inside the edge to stay
            // within the widget, with a radius smaller by 1 to keep it parallel to the capsule.
            p.drawRoundedRect(box.adjusted(1, 1, -1, -1), radius - 1, radius - 1);
        }
        p.setPen(Qt::white);
        p.drawText(box, Qt::AlignCenter, text());
    }

private:
    QColor m_fill = kStandardGrey;
};

// A box that keeps its slot's place in the row while the slot leaves or comes back.
QWidget *slotBox(StatuBarIcon *slot, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    // Adding the slot to this layout makes the box its parent, so hiding the box hides the slot
    // with it.
    layout->addWidget(slot, 0, Qt::AlignCenter);
    return box;
}

} // namespace

CreateNewStackStatusBarView::CreateNewStackStatusBarView(QWidget *parent)
    : CreateNewStackStatusBarView(CreateTaskViewModel::shared(), GlobalKeys::shared(), parent)
{
}

// Members are initialised in the order the class declares them. The boxes wrap the slots, so the
// slots have to stay declared ahead of the boxes.
CreateNewStackStatusBarView::CreateNewStackStatusBarView(CreateTaskViewModel &viewModel, GlobalKeys &keys,
                                                         QWidget *parent)
    : QWidget(parent), m_viewModel(viewModel), m_keys(keys), m_avatar(new StatuBarIcon(true, keys, this)),
      m_arrow(new QLabel(this)), m_template(new StatuBarIcon(false, keys, this)), m_submit(new SubmitButton(this)),
      m_avatarBox(slotBox(m_avatar, this)), m_templateBox(slotBox(m_template, this)),
      m_slotsAnimation(new QVariantAnimation(this))
{
    setAutoFillBackground(false);
    auto *row = new QHBoxLayout(this);
    row->setSpacing(kSpacing);
    // 10 above and below and 15 at the ends, measured from the slot pictures, whose widgets carry
    // room for their shadow and delete badge.
    row->setContentsMargins(15 - 5, 1, 15, 5);
    m_arrow->setContentsMargins(kArrowPadding, 0, kArrowPadding, 0);
    m_arrow->setAlignment(Qt::AlignCenter);
    row->addWidget(m_avatarBox);
    row->addWidget(m_arrow);
    row->addWidget(m_templateBox);
    row->addStretch(1);
    row->addWidget(m_submit, 0, Qt::AlignVCenter);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    m_slotsAnimation->setDuration(kSlotsAnimationMs);
    m_slotsAnimation->setEasingCurve(QEasingCurve::InQuad);
    connect(m_slotsAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        const qreal shown = value.toReal();
        for (QWidget *box : {m_avatarBox, m_templateBox}) {
            // Measured on the box's layout, because the box's own width is what this animation
            // changes. With a full width of 40, a value of 0.25 gives 10. At 0 the box is also
            // hidden, since a box of no width would still take up the row's spacing.
            const int full = box->layout()->sizeHint().width();
            box->setFixedWidth(qRound(full * shown));
            box->setVisible(shown > 0);
        }
    });

    // This only writes the shared selection; the slot itself empties when the change signal comes
    // back through refresh().
    connect(m_avatar, &StatuBarIcon::deleteRequested, this, [this] { m_keys.setSelectedMe(std::nullopt); });
    connect(m_template, &StatuBarIcon::deleteRequested, this, [this] { m_keys.setSelectedJin(std::nullopt); });
    connect(m_submit, &QAbstractButton::clicked, this, [this] { m_viewModel.createSwapTask(); });
    connect(&m_keys, &GlobalKeys::selectedMeChanged, this, &CreateNewStackStatusBarView::refresh);
    connect(&m_keys, &GlobalKeys::selectedJinChanged, this, &CreateNewStackStatusBarView::refresh);
    connect(&m_keys, &GlobalKeys::uploadingFlagChanged, this, [this](bool uploading) { showSlots(!uploading); });
    connect(&m_viewModel, &CreateTaskViewModel::multipleProgressChanged, this, [this] {
        qCDebug(lcFaceSwap).noquote() << "\"multipleProgress:\" " + describeProgress(m_viewModel.multipleProgress());
    });
    retranslateOnLanguageChange(this, [this] { retranslateUi(); });
    retranslateUi();
    // The bar keeps its height while the slots are away.
    setMinimumHeight(row->sizeHint().height());
    // Set without animation, so that a bar built during an upload starts with its slots away. It
    // has to follow the height measurement above, because a layout leaves hidden widgets out of
    // its size hint.
    m_slotsShown = !m_keys.uploadingFlag();
    m_avatarBox->setVisible(m_slotsShown);
    m_templateBox->setVisible(m_slotsShown);
    refresh();
}

bool CreateNewStackStatusBarView::slotFilled(const std::optional<JIN> &jin)
{
    return jin && jin->displayURL().has_value();
}

bool CreateNewStackStatusBarView::pairReady() const
{
    return slotFilled(m_keys.selectedMe()) && slotFilled(m_keys.selectedJin());
}

void CreateNewStackStatusBarView::retranslateUi()
{
    m_submit->setText(localized(QStringLiteral("开始")));
    m_submit->updateGeometry();
}

void CreateNewStackStatusBarView::refresh()
{
    const std::optional<JIN> &me = m_keys.selectedMe();
    const std::optional<JIN> &jin = m_keys.selectedJin();
    m_avatar->setUrl(me ? me->displayURL() : std::nullopt);
    m_template->setUrl(jin ? jin->displayURL() : std::nullopt);
    m_avatar->setPlaceholderTint(slotFilled(me) ? Color::appThemeColor() : kStandardGrey);
    m_template->setPlaceholderTint(slotFilled(jin) ? Color::appThemeColor() : kStandardGrey);

    const bool ready = pairReady();
    m_arrowTint = ready ? Color::appThemeColor() : kStandardGrey;
    // The icon is requested with the screen's ratio, and the pixmap is then marked with that ratio
    // so the label measures it in points: at ratio 2, 24 by 20 pixels count as 12 by 10.
    const QSize arrow(qRound(kArrowWidth), qRound(kArrowHeight));
    const qreal ratio = devicePixelRatioF();
    QPixmap pixmap = QPixmap::fromImage(kitIconImage(QStringLiteral("chevron.right.2"), arrow, ratio, m_arrowTint));
    pixmap.setDevicePixelRatio(ratio);
    m_arrow->setPixmap(pixmap);
    // The cast holds because the constructor creates m_submit as a SubmitButton and nothing here
    // replaces it. The header can only name the base class, as SubmitButton is local to this
    // source.
    static_cast<SubmitButton *>(m_submit)->setFill(ready ? Color::appThemeColor() : kStandardGrey);
    // A disabled button emits no clicks, so the bar starts a submission only when both slots have
    // an address.
    m_submit->setEnabled(ready);
}

void CreateNewStackStatusBarView::showSlots(bool shown)
{
    if (shown == m_slotsShown)
        return;
    m_slotsShown = shown;
    m_slotsAnimation->stop();
    // The animated value is the share of the full width: 0 to 1 when the slots return, 1 to 0 when
    // they leave.
    m_slotsAnimation->setStartValue(shown ? 0.0 : 1.0);
    m_slotsAnimation->setEndValue(shown ? 1.0 : 0.0);
    m_slotsAnimation->start();
}

void CreateNewStackStatusBarView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The bar lies over the page's content and does not fill itself automatically, so without this
    // the templates beneath would show between its items.
    p.fillRect(rect(), palette().color(QPalette::Base));
}

void CreateNewStackStatusBarView::changeEvent(QEvent *event)
{
    // Colours follow a theme switch; the arrow is drawn again at the new scale or tint.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        refresh();
    QWidget::changeEvent(event);
}
