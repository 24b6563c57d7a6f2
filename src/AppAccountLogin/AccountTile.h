#pragma once

#include "AppAccountLogin/AccountFigures.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QFont>

#include <optional>

class QTimer;

// One square tile of the account panel: its caption over its value (a symbol, else the text).
// Every press counts and runs the model's action; a confetti tile wears a red dot until its first
// press and throws a burst of pieces on each. The model is the one it was made with.
class AccountTile : public QAbstractButton
{
    Q_OBJECT
public:
    static constexpr int side = 165;
    // The pixel size of a value that fits.
    static constexpr int fullValueSize = 50;

    explicit AccountTile(AccountTileModel model, QWidget *parent = nullptr);

    const AccountTileModel &model() const { return m_model; }
    // The value shown, without touching the count or the dot.
    void setShownText(const std::optional<QString> &text);
    std::optional<QString> shownText() const { return m_model.text; }
    qint64 count() const { return m_count; }
    bool showsDot() const { return m_count == 0 && m_model.hasConfetti(); }
    bool burstRunning() const { return !m_pieces.isEmpty(); }
    // The pixel size a text value is drawn at: the largest even one from 50 down to 12 at which it
    // fits the tile's width; 0 without a text.
    int valuePixelSize() const { return m_model.text ? valueFont(*m_model.text).pixelSize() : 0; }

    QSize sizeHint() const override { return {side, side}; }

    // The caption's font, and the value's at a pixel size, for a tile whose own font is `base`.
    static QFont captionFont(const QFont &base);
    static QFont valueFontAt(const QFont &base, int pixelSize);
    // The side a symbol value is drawn at, in points.
    static int symbolSide(const QFont &base);

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct Piece
    {
        ConfettiKind kind;
        QColor color;
        QPointF velocity;
        qreal spin;
    };
    void pressed();
    void burst();
    void paintPiece(QPainter &p, const Piece &piece, qreal t) const;
    // The tile at rest: its fill, caption, dot and value.
    void paintLook(QPainter &p) const;
    QFont valueFont(const QString &text) const;

    AccountTileModel m_model;
    qint64 m_count = 0;
    QList<Piece> m_pieces;
    QElapsedTimer m_burstClock;
    QTimer *m_frames;
    mutable std::optional<QFont> m_valueFont; // for the text shown, until it or the font changes
};
