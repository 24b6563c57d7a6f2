/*
 * Supplies the kit's colours and gradients and converts colours to and from hex text. Fixed
 * colours live in function-local statics built on first use; colours from the bundle are kept as a
 * light and dark pair, from which each call picks by the current palette. The theme colour and the
 * gradient overrides can change at run time and sit in Guarded stores reached through accessor
 * functions. A gradient getter looks for an override first and otherwise builds the default
 * afresh, which lets it follow the appearance.
 */
#include "UIKit/Color.h"

#include "AppBasic/Guarded.h"
#include "AppBasic/KitResourceBundle.h"
#include "language/ColorScheme.h"

#include <QGuiApplication>
#include <QPalette>

#include <array>
#include <cmath>
#include <limits>

namespace {

QColor rgb(int r, int g, int b) { return QColor(r, g, b); }

// A colour asset of the kit's bundle, light then dark; the bundle never changes while the process runs.
std::array<QColor, 2> bundleColor(const char *name)
{
    // An asset the bundle lacks becomes an invalid QColor, not an error.
    const QString key = QString::fromLatin1(name);
    const KitResourceBundle &bundle = kitResourceBundle();
    return {bundle.color(key, false).value_or(QColor()), bundle.color(key, true).value_or(QColor())};
}

} // namespace

namespace Color {

bool isDarkAppearance()
{
    return qGuiApp && colorSchemeOf(QGuiApplication::palette()) == ColorScheme::dark;
}

QColor appBkgColor()
{
    // Both variants are looked up once, but the choice is made per call, so a switch of appearance
    // shows at the next call.
    static const std::array<QColor, 2> variants = bundleColor("appBkgColor");
    return variants[isDarkAppearance() ? 1 : 0];
}

QColor chatListBkgColor()
{
    static const std::array<QColor, 2> variants = bundleColor("chatListBkgColor");
    return variants[isDarkAppearance() ? 1 : 0];
}

// Each colour is created at its first call, so other static initialisers can use it whatever their
// order, and callers may keep the returned reference.
#define KIT_CONSTANT(name, r, g, b)                                                                \
    const QColor &name()                                                                           \
    {                                                                                              \
        static const QColor c = rgb(r, g, b);                                                      \
        return c;                                                                                  \
    }

KIT_CONSTANT(appSlate, 0x4E, 0x56, 0x73)
KIT_CONSTANT(appDarkSlate, 0x31, 0x39, 0x51)
KIT_CONSTANT(appRed, 0xEF, 0x3A, 0x3A)
KIT_CONSTANT(appNavy, 0x01, 0x1D, 0x2A)
KIT_CONSTANT(appDeepTeal, 0x0B, 0x2E, 0x42)
KIT_CONSTANT(appMist, 0xEE, 0xF3, 0xF8)
KIT_CONSTANT(appGreen, 0x23, 0xAB, 0x01)
KIT_CONSTANT(appGold, 0xFF, 0xD7, 0x00)
KIT_CONSTANT(appOrange, 0xFE, 0x5D, 0x23)
KIT_CONSTANT(appPurple, 0x74, 0x3E, 0xE3)
KIT_CONSTANT(appGray180, 0xB4, 0xB4, 0xB4)
KIT_CONSTANT(appGray244, 0xF4, 0xF4, 0xF4)
KIT_CONSTANT(appGray158, 0x9E, 0x9E, 0x9E)
KIT_CONSTANT(appGray234, 0xEA, 0xEA, 0xEA)
KIT_CONSTANT(appBlack, 0x00, 0x00, 0x00)
KIT_CONSTANT(appSkyBlue, 0x5A, 0xC8, 0xFA)
KIT_CONSTANT(appForestGreen, 0x1D, 0x41, 0x00)
KIT_CONSTANT(appBlackAlt, 0x00, 0x00, 0x00)

#undef KIT_CONSTANT

const QColor &appGray183()
{
    // About 182.7 of 255, which the 8-bit rgb() would have to round to 183.
    static const QColor c = QColor::fromRgbF(0.716488242f, 0.716488242f, 0.716488183f);
    return c;
}

namespace {
Guarded<QColor> &themeStorage()
{
    static Guarded<QColor> theme(appSlate());
    return theme;
}
} // namespace

// Returned by value because setAppThemeColor() can replace the stored colour later; until then it
// is appSlate().
QColor appThemeColor()
{
    return themeStorage().get();
}

void setAppThemeColor(const QColor &color)
{
    themeStorage().set(color);
}

QColor appLabel()
{
    if (!qGuiApp)
        return Qt::black;
    return QGuiApplication::palette().color(QPalette::WindowText);
}

const QColor &appPoolColor(int index)
{
    static const std::array<QColor, appColorPoolSize> pool = {
        rgb(0x22, 0x2C, 0x31), rgb(0xFF, 0x8D, 0x29), rgb(0xFE, 0x4F, 0x2D), rgb(0x6E, 0x4B, 0x41),
        rgb(0x55, 0x72, 0x7F), rgb(0x91, 0x29, 0xA3), rgb(0x5C, 0x37, 0xAA), rgb(0x37, 0x4A, 0xA8),
        rgb(0x1E, 0x8D, 0xEC), rgb(0x0A, 0xA0, 0xED), rgb(0x0B, 0xB3, 0xCB), rgb(0x0A, 0x8A, 0x7D),
        rgb(0x44, 0xA4, 0x4D), rgb(0x80, 0xBA, 0x4C), rgb(0xFF, 0xB8, 0x31), rgb(0xFF, 0x8D, 0x29),
        rgb(0xFF, 0x52, 0x30), rgb(0xFF, 0x8D, 0x29)};
    // In C++ the remainder of a negative index can be negative, so the size is added and the
    // remainder taken again: -1 picks the last colour, appColorPoolSize the first.
    const int i = ((index % appColorPoolSize) + appColorPoolSize) % appColorPoolSize;
    return pool[size_t(i)];
}

QColor fromHex(const QString &text)
{
    // Strip marks at both ends only, so "#FF8D29" is read as six characters.
    qsizetype begin = 0, end = text.size();
    while (begin < end && !text.at(begin).isLetterOrNumber())
        ++begin;
    while (end > begin && !text.at(end - 1).isLetterOrNumber())
        --end;
    const QStringView trimmed = QStringView(text).mid(begin, end - begin);

    // Hexadecimal scan: optional 0x prefix, stops at the first non-digit, 0 when nothing is read.
    quint64 value = 0;
    qsizetype i = 0;
    const auto hexDigit = [](char16_t c) -> int {
        if (c >= u'0' && c <= u'9')
            return c - u'0';
        if (c >= u'a' && c <= u'f')
            return c - u'a' + 10;
        if (c >= u'A' && c <= u'F')
            return c - u'A' + 10;
        return -1;
    };
    // The prefix counts only with a hex digit behind it; otherwise the scan reads the 0 and stops
    // at the x.
    if (trimmed.size() >= 3 && trimmed.at(0) == u'0' && (trimmed.at(1) == u'x' || trimmed.at(1) == u'X')
        && hexDigit(trimmed.at(2).unicode()) >= 0)
        i = 2;
    for (; i < trimmed.size(); ++i) {
        const int digit = hexDigit(trimmed.at(i).unicode());
        if (digit < 0)
            break;
        if (value > (std::numeric_limits<quint64>::max() >> 4)) {
            value = std::numeric_limits<quint64>::max();
            break;
        }
        value = (value << 4) | quint64(digit);
    }

    quint64 a, r, g, b;
    // The number of characters picks the layout. "F80" gives 255, 136, 0, as multiplying by 17
    // repeats a digit (8 becomes 0x88); "FF8D29" gives 255, 141, 41; eight characters start with
    // alpha. Other lengths, empty text included, give a valid but almost transparent colour, so
    // isValid() does not tell the caller that nothing was parsed.
    switch (trimmed.size()) {
    case 3:
        a = 255, r = (value >> 8) * 17, g = ((value >> 4) & 0xF) * 17, b = (value & 0xF) * 17;
        break;
    case 6:
        a = 255, r = value >> 16, g = (value >> 8) & 0xFF, b = value & 0xFF;
        break;
    case 8:
        a = value >> 24, r = (value >> 16) & 0xFF, g = (value >> 8) & 0xFF, b = value & 0xFF;
        break;
    default:
        a = 1, r = 1, g = 1, b = 0;
        break;
    }
    return QColor::fromRgbF(float(double(r) / 255.0), float(double(g) / 255.0), float(double(b) / 255.0),
                            float(double(a) / 255.0));
}

std::optional<QString> toHex(const QColor &color)
{
    if (!color.isValid())
        return std::nullopt;
    const QColor c = color.toRgb();
    // Rounding, not truncating, brings back the 8-bit value: 141 / 255 returns as 141, printed as
    // 8D. The long matches %lX.
    const auto channel = [](float v) { return long(std::round(v * 255.0f)); };
    const float r = c.redF(), g = c.greenF(), b = c.blueF(), a = c.alphaF();
    if (a != 1.0f)
        return QString::asprintf("%02lX%02lX%02lX%02lX", channel(r), channel(g), channel(b), channel(a));
    return QString::asprintf("%02lX%02lX%02lX", channel(r), channel(g), channel(b));
}

} // namespace Color

namespace LinearGradient {

QLinearGradient make(const QList<QColor> &colors, Qt::Orientation orientation)
{
    QLinearGradient gradient(0, 0, orientation == Qt::Horizontal ? 1 : 0, orientation == Qt::Vertical ? 1 : 0);
    // The line runs across a unit square that Qt stretches over the shape being filled, so one
    // gradient suits shapes of different sizes.
    gradient.setCoordinateMode(QGradient::ObjectBoundingMode);
    const qsizetype n = colors.size();
    // Stops are spread evenly: three colours land at 0, 0.5 and 1. A single colour needs the test,
    // as n - 1 would divide by zero.
    for (qsizetype i = 0; i < n; ++i)
        gradient.setColorAt(n == 1 ? 0.0 : double(i) / double(n - 1), colors.at(i));
    return gradient;
}

namespace {

// SlotCount sizes the Overrides array, so new slots go before it.
enum Slot { GrayFade, RedPinkGold, PurpleBlueCyan, CyanTealGreen, OrangeGlow, SlotCount };

using Overrides = std::array<std::optional<QLinearGradient>, SlotCount>;

Guarded<Overrides> &overrides()
{
    static Guarded<Overrides> stored;
    return stored;
}

QLinearGradient builtIn(Slot slot)
{
    // There is no default label, so compilers can warn of a Slot left out; OrangeGlow is the
    // return after the switch.
    switch (slot) {
    case GrayFade:
        return make({QColor::fromRgbF(0.889355719f, 0.889355719f, 0.889355719f),
                     QColor::fromRgbF(0.532446086f, 0.532446086f, 0.532446086f)},
                    Qt::Vertical);
    case RedPinkGold: {
        // The pink stop is a touch lighter in the dark appearance.
        const QColor pink = Color::isDarkAppearance() ? rgb(0xFF, 0x37, 0x5F) : rgb(0xFF, 0x2D, 0x55);
        return make({Color::appRed(), pink, Color::appGold()}, Qt::Horizontal);
    }
    case PurpleBlueCyan:
        return make({rgb(0x91, 0x29, 0xA3), rgb(0x37, 0x4A, 0xA8), rgb(0x0A, 0xA0, 0xED)}, Qt::Horizontal);
    case CyanTealGreen:
        return make({rgb(0x0A, 0xA0, 0xED), rgb(0x0A, 0x8A, 0x7D), rgb(0x80, 0xBA, 0x4C)}, Qt::Horizontal);
    case OrangeGlow:
    case SlotCount:
        break;
    }
    return make({rgb(0xFF, 0x8D, 0x29), rgb(0xFF, 0x52, 0x30), rgb(0xFF, 0x8D, 0x29)}, Qt::Horizontal);
}

QLinearGradient get(Slot slot)
{
    // The lambda hands back a copy, so no reference into the store outlives with(), and builtIn()
    // runs outside it.
    if (const auto o = overrides().with([slot](const Overrides &stored) { return stored[slot]; }))
        return *o;
    return builtIn(slot);
}

// Once set, an override serves both appearances, and none of the setters below restores the
// built-in gradient.
void set(Slot slot, const QLinearGradient &gradient)
{
    overrides().with([&](Overrides &stored) { stored[slot] = gradient; });
}

} // namespace

QLinearGradient appGrayFade() { return get(GrayFade); }
QLinearGradient appRedPinkGold() { return get(RedPinkGold); }
QLinearGradient appPurpleBlueCyan() { return get(PurpleBlueCyan); }
QLinearGradient appCyanTealGreen() { return get(CyanTealGreen); }
QLinearGradient appOrangeGlow() { return get(OrangeGlow); }

void setAppGrayFade(const QLinearGradient &g) { set(GrayFade, g); }
void setAppRedPinkGold(const QLinearGradient &g) { set(RedPinkGold, g); }
void setAppPurpleBlueCyan(const QLinearGradient &g) { set(PurpleBlueCyan, g); }
void setAppCyanTealGreen(const QLinearGradient &g) { set(CyanTealGreen, g); }
void setAppOrangeGlow(const QLinearGradient &g) { set(OrangeGlow, g); }

} // namespace LinearGradient
