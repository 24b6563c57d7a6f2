/*
 * Provides text inputs that resize themselves to their content. Every edit reaches a measure()
 * through a text-changed signal, which stores the new extent and fixes the widget's size from it.
 * The constructors also call measure() themselves, because the initial text is set before the
 * signal is connected. The one-line fields set their placeholder again when the language changes,
 * and the two custom paint methods draw a fill before the base class draws the text.
 */
#include "UIKit/TextInputs.h"

#include "UIKit/Color.h"
#include "UIKit/KitStyles.h"
#include "UIKit/KitText.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <cmath>

qreal tagTextWidth(const QString &text, qreal fontSize)
{
    QFont font = QApplication::font();
    // QFont rejects pixel sizes of zero or less, hence the floor of 1.
    font.setPixelSize(qMax(1, qRound(fontSize)));
    // Rounds up so that the last glyph is not cut: an advance of 41.3 gives 42 + 10 = 52.
    return std::ceil(QFontMetricsF(font).horizontalAdvance(text)) + 10;
}

AutoWidthTagView::AutoWidthTagView(const QString &text, const QColor &bkgColor, QWidget *parent)
    : QLineEdit(text, parent), m_color(bkgColor)
{
    QFont f = QApplication::font();
    f.setPixelSize(19);
    setFont(f);
    setFrame(false);
    setTextMargins(2, 0, 10, 0);
    setStyleSheet(QStringLiteral("QLineEdit { background: transparent; color: black; selection-background-color: #FFD700; }"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QLineEdit::textChanged, this, [this] { measure(); });
    retranslateUi();
    onLanguageChanged(this, [this] { retranslateUi(); });
    measure();
}

void AutoWidthTagView::retranslateUi() { setPlaceholderText(kitLocalized(QStringLiteral("请输入内容"))); }

void AutoWidthTagView::measure()
{
    // The 19 must match the pixel size set in the constructor, or the field no longer fits its
    // text.
    m_width = tagTextWidth(text(), 19);
    setFixedSize(sizeHint());
}

QSize AutoWidthTagView::sizeHint() const
{
    // The field, padded 2 all round and 8 more at the trailing edge.
    return QSize(qCeil(m_width) + 4 + 8, 22 + 4);
}

void AutoWidthTagView::paintEvent(QPaintEvent *event)
{
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(Qt::NoPen);
        p.setBrush(m_color);
        p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r);
    }
    QLineEdit::paintEvent(event);
}

TextEditorView::TextEditorView(const QString &text, AutoSize mode, QWidget *parent)
    : QPlainTextEdit(text, parent), m_mode(mode)
{
    setFrameShape(QFrame::NoFrame);
    // Height mode wraps at the widget's width and grows downwards; width mode wraps nothing, so a
    // line ends only at a line break.
    setLineWrapMode(mode == AutoSize::height ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With neither the viewport nor the style sheet painting a ground, the corners outside the
    // rounded fill stay clear.
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; }"));
    connect(document(), &QTextDocument::contentsChanged, this, [this] { measure(); });
    measure();
}

QColor TextEditorView::fillColor() const
{
    // An alpha of 13 out of 255 is about 5 %. The colour is worked out at each paint, so a repaint
    // picks up a changed appearance.
    return Color::isDarkAppearance() ? QColor(255, 255, 255, 13) : QColor(0, 0, 0, 13);
}

void TextEditorView::measure()
{
    const QFontMetricsF fm(font());
    if (m_mode == AutoSize::width) {
        qreal widest = 0;
        // Empty text still yields one empty line, so the width is then 0 + 28.
        for (const QString &line : toPlainText().split(QLatin1Char('\n')))
            widest = std::max(widest, fm.horizontalAdvance(line));
        m_size = std::ceil(widest) + 28;
        setFixedSize(qCeil(m_size), 20 + 2 * qRound(document()->documentMargin()));
    } else {
        // Lines as wrapped at the current width, with 14 above and below.
        const int lines = std::max(1, document()->lineCount());
        // Counts the laid-out lines of each paragraph. A paragraph without a layout, or not laid
        // out yet, counts as one, so the height never falls below one line.
        int wrapped = 0;
        for (QTextBlock b = document()->begin(); b.isValid(); b = b.next())
            wrapped += b.layout() ? std::max(1, b.layout()->lineCount()) : 1;
        // Three lines at a spacing of 16.5 give ceil(49.5) + 28 = 78.
        m_size = std::ceil(std::max(lines, wrapped) * fm.lineSpacing()) + 28;
        setFixedHeight(qCeil(m_size));
    }
}

void TextEditorView::resizeEvent(QResizeEvent *event)
{
    QPlainTextEdit::resizeEvent(event);
    // A new width can change the wrapping, so the height is measured again. The resize this causes
    // settles, since the same width and text give the same height.
    if (m_mode == AutoSize::height)
        measure();
}

void TextEditorView::paintEvent(QPaintEvent *event)
{
    {
        // The text is drawn on the viewport, so the fill goes there too, and its painter must end
        // before the base class starts.
        QPainter p(viewport());
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(fillColor());
        p.drawPath(roundedRectPath(viewport()->rect(), 10));
    }
    QPlainTextEdit::paintEvent(event);
}

AutoWidthTextFieldView::AutoWidthTextFieldView(const QString &text, QWidget *parent) : QLineEdit(text, parent)
{
    setFrame(false);
    setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border-radius: 10px; }"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QLineEdit::textChanged, this, [this] { measure(); });
    retranslateUi();
    onLanguageChanged(this, [this] { retranslateUi(); });
    measure();
}

void AutoWidthTextFieldView::retranslateUi() { setPlaceholderText(kitLocalized(QStringLiteral("请输入名称"))); }

void AutoWidthTextFieldView::measure()
{
    // The text padded 6 at the leading and 11 at the trailing edge.
    m_width = std::ceil(QFontMetricsF(font()).horizontalAdvance(text())) + 17;
    setFixedSize(sizeHint());
}

QSize AutoWidthTextFieldView::sizeHint() const
{
    return QSize(qCeil(std::max<qreal>(m_width, 25)), QFontMetrics(font()).height() + 6);
}

TagTextField::TagTextField(const QString &text, const QColor &bkgcolor, QWidget *parent)
    : AutoWidthTextFieldView(text, parent), m_color(bkgcolor)
{
    QFont f = font();
    f.setPixelSize(16);
    setFont(f);
    if (m_color.alpha() > 0) {
        // Text that stays readable on the tag colour in either appearance.
        const QString ink = m_color.lightness() > 150 ? QStringLiteral("black") : QStringLiteral("white");
        // This replaces the base class's whole style sheet, so the corner radius has to be
        // repeated. A fully transparent colour keeps the base sheet.
        setStyleSheet(QStringLiteral("QLineEdit { background: %1; color: %2; border-radius: 10px; }")
                          .arg(m_color.name(QColor::HexArgb), ink));
    }
    // The base constructor measured with the earlier font, so the width must be taken again after
    // the change to 16.
    measure();
}
