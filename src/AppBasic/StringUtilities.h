#pragma once

#include <QList>
#include <QString>

#include <exception>
#include <optional>

// Text helpers. Positions and lengths called UTF-16 are QString indices; "character" offsets count
// user-perceived characters (grapheme clusters).
namespace kit {

// A range of UTF-16 positions [lower, upper) that lie on character boundaries.
struct TextRange {
    qsizetype lower = 0;
    qsizetype upper = 0;
    friend bool operator==(const TextRange &, const TextRange &) = default;
};

// Location and length in UTF-16 units.
struct UTF16Range {
    qsizetype location = 0;
    qsizetype length = 0;
    friend bool operator==(const UTF16Range &, const UTF16Range &) = default;
};

UTF16Range nsRange(const QString &text, TextRange range);
// Nothing when either end passes the end of the text or falls inside a character.
std::optional<TextRange> range(const QString &text, qsizetype location, qsizetype length);

// Characters from `from` up to, not including, `to`; a negative `from` counts as 0 and a `to`
// beyond the end as the end. Offsets past the text, or `to` before `from`, give an empty text.
QString substring(const QString &text, qsizetype from, qsizetype to);
QString substringFrom(const QString &text, qsizetype from);
// Characters [start, start + length); out-of-range parts are clamped to the text.
QString substringAt(const QString &text, qsizetype start, qsizetype length);

// White space and line breaks off both ends, then control and format characters off both ends.
QString trimmed(const QString &text);
// The first `count` space-separated words, or the first `count` characters of a text without a space.
QString prefixWords(const QString &text, qsizetype count);

struct KeyValueMatch {
    UTF16Range whole;
    UTF16Range key;
    UTF16Range value;
};
// Every match of (\S+)=([^;]+), left to right.
QList<KeyValueMatch> keyValueMatches(const QString &text);

// One pictograph between U+1F300 and U+1F3F0.
QString randomEmoji();

// A notification name made from a text; equal texts give equal names.
struct NotificationName {
    QString rawValue;
    friend bool operator==(const NotificationName &, const NotificationName &) = default;
};
inline NotificationName toNotificationName(const QString &text) { return {text}; }

// A text used as an error; its failure reason is the text itself.
struct TextError : std::exception {
    explicit TextError(QString text) : failureReason(std::move(text)), m_utf8(failureReason.toUtf8()) {}
    const char *what() const noexcept override { return m_utf8.constData(); }
    QString failureReason;

private:
    QByteArray m_utf8;
};

} // namespace kit
