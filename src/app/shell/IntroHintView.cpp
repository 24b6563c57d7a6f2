/*
 * Keeps a hint capsule in step with three things: the stored intro step, the signed-in user and
 * the language. A change in one of them leads to sync(), which decides on visibility, sets the
 * text and positions the capsule. The fading itself is inherited.
 */
#include "app/shell/IntroHintView.h"

#include "AppBasic/RasterBands.h"
#include "app/shell/IntroStep.h"
#include "language/LanguageSettings.h"
#include "language/Localized.h"
#include "signin/SettingsKeys.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

// While the base constructor runs, its place() call reaches the base's placement(), the whole
// host; later calls use the one below.
IntroHintView::IntroHintView(QWidget *host) : FadingOverlay(host, layer), m_label(new QLabel(this))
{
    setObjectName(QStringLiteral("IntroHintView"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(18, 8, 18, 8);
    layout->addWidget(m_label);
    m_label->setForegroundRole(QPalette::HighlightedText);
    CurrentIntroStep::observe(this, [this] { sync(); });
    SettingsKeys::observe(SettingsKeys::Key::mainUser, this, [this] { sync(); });
    retranslateOnLanguageChange(this, [this] { sync(); });
}

QString IntroHintView::text() const
{
    return m_label->text();
}

void IntroHintView::sync()
{
    const std::optional<IntroStep> step = CurrentIntroStep::value();
    const bool shown = step && *step != IntroStep::done && SettingsKeys::mainUser();
    // The text is left alone when hiding, so the capsule fades out with its last words.
    if (shown)
        m_label->setText(localized(localizationKey(*step)));
    setShown(shown);
    // Must follow setShown(), which turns this attribute off when it shows a layer.
    setAttribute(Qt::WA_TransparentForMouseEvents); // a hint, never in the way
    // New text changes the width, and setShown() returns early when the hint was already up.
    place();
}

QRect IntroHintView::placement(const QSize &hostSize) const
{
    // A hint of 200 by 40 in a host of 800 by 600 lands at (300, 536).
    const QSize size = sizeHint();
    return QRect((hostSize.width() - size.width()) / 2, hostSize.height() - bottomMargin - size.height(),
                 size.width(), size.height());
}

void IntroHintView::paintEvent(QPaintEvent *)
{
    // Drawn once per size and colour and copied: an antialiased shape goes to Qt's pool (see
    // RasterBands.h), and the hint is repainted at every step of its fade.
    QColor fill = palette().color(QPalette::Highlight);
    fill.setAlphaF(0.92);
    QPainter p(this);
    RasterBands::drawShapesPicture(p, QStringLiteral("hint capsule ") + fill.name(QColor::HexArgb), size(), devicePixelRatioF(),
                                   [&](QPainter &q) {
        q.setRenderHint(QPainter::Antialiasing);
        QPainterPath capsule;
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        capsule.addRoundedRect(r, r.height() / 2, r.height() / 2);
        q.fillPath(capsule, fill);
    });
}
