#pragma once

#include "markdown/LazyImageProvider.h"
#include "markdown/MarkdownPalette.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QTextObjectInterface>

class QTextDocument;
struct MarkdownStyle;

// Draws the document's list markers and pictures, and keeps what each picture shows. One per
// document, owned by it.
class MarkdownTextObjects : public QObject, public QTextObjectInterface
{
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)

public:
    struct ImageState
    {
        QImage image;      // null until loaded
        bool failed = false;
        qreal opacity = 1; // fades a newly arrived picture in
    };

    // Installs (or refreshes) the handler of `document` for `style`.
    static MarkdownTextObjects *install(QTextDocument *document, const MarkdownStyle &style);
    static MarkdownTextObjects *of(const QTextDocument *document);

    void setPending(const QString &url);
    // A null image counts as a failed load.
    void setImage(const QString &url, const QImage &image, qreal opacity = 1);
    void setFailed(const QString &url);
    void setOpacity(const QString &url, qreal opacity);
    ImageState imageState(const QString &url) const { return m_images.value(url); }
    bool hasPendingImages() const;

    void setSpinnerTurn(qreal turn) { m_spinnerTurn = turn; }

    QSizeF intrinsicSize(QTextDocument *doc, int posInDocument, const QTextFormat &format) override;
    void drawObject(QPainter *painter, const QRectF &rect, QTextDocument *doc, int posInDocument,
                    const QTextFormat &format) override;

private:
    explicit MarkdownTextObjects(QTextDocument *document);
    void drawSymbol(QPainter *painter, const QRectF &rect, const QTextFormat &format) const;
    void drawImage(QPainter *painter, const QRectF &rect, const QTextFormat &format);
    const QImage &shadowFor(QSizeF size, qreal devicePixelRatio);

    MarkdownPalette m_palette;
    LazyImageProvider m_provider;
    qreal m_em = 15;
    qreal m_markerWidth = 30;
    QHash<QString, ImageState> m_images;
    qreal m_spinnerTurn = 0;
    QImage m_shadow;
};
