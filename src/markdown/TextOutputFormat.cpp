/*
 * Gathers one code block's pieces, in the order reported, as runs with a colour each, and hands
 * out the finished list through build().
 */
#include "markdown/TextOutputFormat.h"

QString plainTextOf(const StyledText &text)
{
    QString all;
    for (const StyledRun &run : text)
        all += run.text;
    return all;
}

void TextOutputFormat::Builder::addToken(QStringView text, TokenKind kind)
{
    // A kind the theme does not list falls back to the plain text colour.
    const auto colour = theme.tokenColors.constFind(kind);
    accumulatedText.append({text.toString(), colour != theme.tokenColors.cend() ? *colour : theme.plainTextColor});
}

void TextOutputFormat::Builder::addPlainText(QStringView text)
{
    accumulatedText.append({text.toString(), theme.plainTextColor});
}

// Whitespace keeps its place but carries no colour.
void TextOutputFormat::Builder::addWhitespace(QStringView text)
{
    accumulatedText.append({text.toString(), std::nullopt});
}

StyledText TextOutputFormat::Builder::build() const
{
    StyledText result;
    result.reserve(accumulatedText.size());
    for (const StyledRun &run : accumulatedText) {
        if (!run.text.isEmpty())
            result.append(run);
    }
    return result;
}
