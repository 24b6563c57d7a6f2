#pragma once

#include <QColor>
#include <QGradient>
#include <QLinearGradient>
#include <QString>

#include <optional>

// The kit's palette. Constant colours are built once and never change; the theme colour and the
// gradients can be replaced at any time (the shell sets the theme colour once at launch). Nothing is
// observed: widgets read these when they paint.
namespace Color {

// Light/dark pairs chosen by the current appearance (see isDarkAppearance()).
QColor appBkgColor();
QColor chatListBkgColor();

QColor appThemeColor();
void setAppThemeColor(const QColor &color);

const QColor &appSlate();
const QColor &appDarkSlate();
const QColor &appRed();
const QColor &appNavy();
const QColor &appDeepTeal();
const QColor &appMist();
const QColor &appGreen();
const QColor &appGold();
const QColor &appOrange();
const QColor &appPurple();
const QColor &appGray180();
const QColor &appGray183();
const QColor &appGray244();
const QColor &appGray158();
const QColor &appGray234();
const QColor &appBlack();
const QColor &appSkyBlue();
const QColor &appForestGreen();
const QColor &appBlackAlt();

// The label colour of the application palette at the time of the call.
QColor appLabel();

// 18 colours chosen by index modulo 18; a negative index counts from the end.
const QColor &appPoolColor(int index);
constexpr int appColorPoolSize = 18;

// "#RGB", "RRGGBB", "AARRGGBB" (alpha first), with surrounding punctuation or spaces; anything
// else gives the almost transparent (1, 1, 0, 1)/255.
QColor fromHex(const QString &text);

// Six upper-case digits, or eight (alpha last) when the colour is not opaque; none for an
// invalid colour.
std::optional<QString> toHex(const QColor &color);

// Whether the application palette is a dark one.
bool isDarkAppearance();

} // namespace Color

// Settable gradients in object-bounding coordinates (0..1), stops evenly spaced.
namespace LinearGradient {

QLinearGradient appGrayFade();        // top to bottom
QLinearGradient appRedPinkGold();     // leading to trailing
QLinearGradient appPurpleBlueCyan();
QLinearGradient appCyanTealGreen();
QLinearGradient appOrangeGlow();

void setAppGrayFade(const QLinearGradient &gradient);
void setAppRedPinkGold(const QLinearGradient &gradient);
void setAppPurpleBlueCyan(const QLinearGradient &gradient);
void setAppCyanTealGreen(const QLinearGradient &gradient);
void setAppOrangeGlow(const QLinearGradient &gradient);

// A gradient of the given colours, evenly spaced, horizontal (leading to trailing) or vertical.
QLinearGradient make(const QList<QColor> &colors, Qt::Orientation orientation);

} // namespace LinearGradient
