#pragma once

#include "markdown/TextOutputFormat.h"

// The one code grammar: a C-family lexer, with the keywords of the common curly-brace and scripting
// languages, used for every code block whatever its declared language. Characters it has no rule for are reported as plain text, so every input
// comes out whole.
class SyntaxHighlighter
{
public:
    explicit SyntaxHighlighter(TextOutputFormat format) : m_format(std::move(format)) {}

    StyledText highlight(QStringView code) const;

    // Reports every character of `code` once, in order, to `sink`.
    static void tokenize(QStringView code, CodeTokenSink &sink);

    const TextOutputFormat &format() const { return m_format; }

private:
    TextOutputFormat m_format;
};
