/*
 * Cuts, checks and searches text by position. The substring functions list every grapheme
 * boundary, clamp the character offsets to that list and take the text between two entries, while
 * range() tests just its two ends. Trimming works on code points instead, and keyValueMatches()
 * reports UTF-16 positions from a regular expression.
 */
#include "AppBasic/StringUtilities.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTextBoundaryFinder>

namespace kit {

namespace {

// Every character boundary of the text, 0 and its length included.
QList<qsizetype> boundaries(const QString &text)
{
    QList<qsizetype> out{0};
    if (text.isEmpty())
        return out;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    while (finder.toNextBoundary() != -1)
        out << finder.position();
    if (out.last() != text.size())
        out << text.size();
    return out;
}

bool isBoundary(const QString &text, qsizetype position)
{
    if (position == 0 || position == text.size())
        return true;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.setPosition(position);
    return finder.isAtBoundary();
}

// Characters [start, end) by character offsets already clamped to 0 ≤ start ≤ end ≤ count.
QString characters(const QString &text, const QList<qsizetype> &b, qsizetype start, qsizetype end)
{
    return text.mid(b[start], b[end] - b[start]);
}

bool isWhiteSpaceOrNewline(char32_t c)
{
    // Unicode files these under control characters, so the separator test below would miss them.
    if ((c >= 0x09 && c <= 0x0D) || c == 0x85)
        return true;
    const auto cat = QChar::category(c);
    return cat == QChar::Separator_Space || cat == QChar::Separator_Line || cat == QChar::Separator_Paragraph;
}

bool isControl(char32_t c)
{
    const auto cat = QChar::category(c);
    return cat == QChar::Other_Control || cat == QChar::Other_Format;
}

// Drops code points matching `strip` from both ends, once.
template <class Predicate>
QString stripEnds(const QString &text, Predicate strip)
{
    // UTF-32 gives the predicate whole code points; in UTF-16 one above U+FFFF would arrive as two
    // surrogates.
    const std::u32string points = text.toStdU32String();
    size_t begin = 0;
    size_t end = points.size();
    while (begin < end && strip(points[begin]))
        ++begin;
    while (end > begin && strip(points[end - 1]))
        --end;
    return QString::fromStdU32String(points.substr(begin, end - begin));
}

UTF16Range capturedRange(const QRegularExpressionMatch &m, int group)
{
    return {m.capturedStart(group), m.capturedLength(group)};
}

} // namespace

UTF16Range nsRange(const QString &, TextRange r)
{
    return {r.lower, r.upper - r.lower};
}

std::optional<TextRange> range(const QString &text, qsizetype location, qsizetype length)
{
    // Compares the length with the room left instead of adding first, so a huge length cannot
    // overflow location + length.
    if (location < 0 || length < 0 || location > text.size() || length > text.size() - location)
        return std::nullopt;
    const qsizetype end = location + length;
    if (!isBoundary(text, location) || !isBoundary(text, end))
        return std::nullopt;
    return TextRange{location, end};
}

QString substring(const QString &text, qsizetype from, qsizetype to)
{
    const auto b = boundaries(text);
    // The list has one more entry than there are characters. An "e" with a combining accent, then
    // "x", has boundaries 0, 2 and 3: two characters, and substring(text, 0, 1) returns both units
    // of the first.
    const qsizetype count = b.size() - 1;
    const qsizetype start = std::max<qsizetype>(from, 0);
    const qsizetype end = std::min(to, count);
    if (start >= end)
        return {};
    return characters(text, b, start, end);
}

QString substringFrom(const QString &text, qsizetype from)
{
    const auto b = boundaries(text);
    const qsizetype count = b.size() - 1;
    const qsizetype start = std::max<qsizetype>(from, 0);
    if (start >= count)
        return {};
    return characters(text, b, start, count);
}

QString substringAt(const QString &text, qsizetype start, qsizetype length)
{
    const auto b = boundaries(text);
    const qsizetype count = b.size() - 1;
    const qsizetype s = std::clamp<qsizetype>(start, 0, count);
    // The end is counted from the unclamped start: in a long text, start -1 with length 3 ends at
    // 2 and gives two characters, not three.
    const qsizetype e = length <= 0 ? s : std::clamp<qsizetype>(start + length, s, count);
    return characters(text, b, s, e);
}

QString trimmed(const QString &text)
{
    // The order shows when the kinds mix: a zero-width space (a format character) in front of a
    // plain space hides it from the first pass, and the second removes only the former.
    return stripEnds(stripEnds(text, isWhiteSpaceOrNewline), isControl);
}

QString prefixWords(const QString &text, qsizetype count)
{
    count = std::max<qsizetype>(count, 0);
    // Doubled spaces yield empty words, which count too: the first two words of "a  b" are "a" and
    // an empty one, joined as "a ".
    const QStringList words = text.split(QLatin1Char(' '));
    if (words.size() >= 2)
        return words.mid(0, count).join(QLatin1Char(' '));
    return substring(text, 0, count);
}

QList<KeyValueMatch> keyValueMatches(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("(\\S+)=([^;]+)"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    QList<KeyValueMatch> out;
    if (!pattern.isValid())
        return out;
    auto it = pattern.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        // For "a=1; b=2" the keys are at (0, 1) and (5, 1), the values at (2, 1) and (7, 1).
        out.push_back({capturedRange(m, 0), capturedRange(m, 1), capturedRange(m, 2)});
    }
    return out;
}

QString randomEmoji()
{
    // bounded(241) gives 0 to 240, and 0x1F300 + 240 is 0x1F3F0, so both ends can occur.
    const char32_t point = 0x1F300 + char32_t(QRandomGenerator::global()->bounded(241));
    return QString::fromUcs4(&point, 1);
}

} // namespace kit
