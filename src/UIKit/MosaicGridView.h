#pragma once

#include "UIKit/MosaicLayout.h"
#include "platform/ImageLoader.h"

#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <optional>
#include <vector>

// A scrolling mosaic of pictures: equal columns, cells spanning whole square tracks, packed
// densely (MosaicLayout). Cells are identified by position. Only the cells on screen and a little
// beyond hold pictures: they are asked of the image loader at the cell's size when they come near
// the screen, faded in over 0.3 s, and let go (their requests cancelled) when they are far off it,
// so memory stays within the loader's cap however long the list. While a picture is missing its
// cell shows a placeholder: an hourglass, or, while the last picture load of the grid failed, the
// "error-404" picture. Every cell has a white outline, the selected ones the theme colour.
//
// A click, Enter or Space on a cell activates it; the arrow keys, Home, End and the page keys
// move the focused cell; the menu key and a right click ask for a cell's context menu.
// Horizontal scroll gestures are left to the parent (a pager may page on them).
class MosaicGridView : public QAbstractScrollArea
{
    Q_OBJECT
public:
    using SpanRule = std::function<MosaicLayout::Span(int index)>;

    explicit MosaicGridView(QWidget *parent = nullptr);
    ~MosaicGridView() override;

    // The pictures, by position; an absent address keeps its placeholder. A cell whose address
    // is unchanged keeps its picture.
    void setUrls(const QList<std::optional<QUrl>> &urls);
    int count() const { return int(m_cells.size()); }
    std::optional<QUrl> url(int index) const;

    void setSpanRule(SpanRule rule);
    void setColumns(int columns);
    void setSpacing(qreal horizontal, qreal vertical);
    // A clear band below the last row (what lies over the grid's bottom edge covers it).
    void setBottomInset(qreal inset);
    void setBackgroundColor(const QColor &color); // invalid = the palette's window colour
    void setLoader(ImageLoader *loader);          // the shared loader unless set

    // The cells drawn as chosen.
    void setSelectedIndices(const QSet<int> &indices);
    const QSet<int> &selectedIndices() const { return m_selected; }
    // The cell the keyboard works on (-1 with no cells).
    int currentIndex() const { return m_current; }
    void setCurrentIndex(int index);

    const QList<MosaicLayout::Placement> &placements() const { return m_placements; }
    // A cell's rectangle in viewport coordinates, and the cell under a viewport point (-1: none).
    QRect cellRect(int index) const;
    int indexAt(const QPoint &viewportPos) const;
    void scrollToCell(int index);

    // What a cell shows now; the last picture load error of the grid (empty when the last load
    // succeeded, or none ran).
    bool hasPicture(int index) const;
    QImage picture(int index) const;
    bool isRequesting(int index) const;
    QString imageDownloadError() const { return m_error; }
    // Pictures held by the cells (the rest are in the loader's cache, or gone).
    int heldPictureCount() const;

    static constexpr int fadeMs = 300;
    static constexpr qreal cornerRadius = 5;
    static constexpr qreal outlineWidth = 2.5;
    static constexpr qreal shadowRadius = 10;

Q_SIGNALS:
    void cellActivated(int index);
    void cellContextMenuRequested(int index, const QPoint &globalPos);
    void pictureLoaded(int index);
    void pictureFailed(int index, const QString &error);
    void imageDownloadErrorChanged(const QString &error);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct Cell
    {
        std::optional<QUrl> url;
        QImage image;
        QSize imagePoints;                 // the size the picture was made for
        ImageLoader::Ticket ticket = 0;
        QSize requestedPoints;
        qint64 fadeStart = -1;             // on the fade clock; -1 = shown fully
        bool failed = false;               // its last load failed
    };

    void relayout();
    void updateScrollRange();
    int firstVisibleRow() const;
    // The cells whose tracks a band of content rows touches.
    QList<int> cellsInRows(int firstRow, int lastRow) const;
    QRectF contentRect(int index) const;
    void scheduleRequests(int delayMs = 0);
    void updateRequests();
    void request(int index, const QSize &points);
    void release(int index);
    void cancel(int index);
    void onLoaded(int index, const ImageResult &result, const QSize &points);
    void setError(const QString &error);
    void tickFade();
    void moveCurrent(int index);
    void activateCurrent();
    ImageLoader &loader() const;
    qreal ratio() const;

    enum class FramePiece { Shadow, Outline, SelectedOutline };
    void paintCell(QPainter &p, int index, const QRect &rect, qint64 now);
    void drawFramePiece(QPainter &p, const QRect &cell, FramePiece piece);
    const QImage &placeholderSymbol(bool error);

    std::vector<Cell> m_cells;
    SpanRule m_spanRule;
    MosaicLayout::Geometry m_geometry;
    QList<MosaicLayout::Placement> m_placements;
    QList<QList<int>> m_rowCells; // per row, the cells that cover it
    int m_rows = 0;
    qreal m_bottomInset = 0;
    QColor m_background;
    QPointer<ImageLoader> m_loader;
    QSet<int> m_selected;
    int m_current = -1;
    int m_pressed = -1;
    QString m_error;
    QTimer m_requestTimer; // requests follow scrolling and resizing once per turn of the loop
    QTimer m_fadeTimer;
    QElapsedTimer m_fadeClock;
    qint64 m_lastScroll = -1; // on the fade clock
    qint64 m_lastRequestRound = -1000;
    int m_lastRoundTop = 0; // where the grid stood at the last round
    QImage m_placeholderSymbols[2];
    qreal m_symbolRatio = 0;
    qreal m_imageRatio = 0;
};
