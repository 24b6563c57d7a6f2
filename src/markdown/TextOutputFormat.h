#pragma once

#include "markdown/CodeColorTheme.h"
#include "markdown/StyledText.h"

#include <QStringView>

// What the code grammar reports to, in source order: every character exactly once.
class CodeTokenSink
{
public:
    virtual ~CodeTokenSink() = default;
    virtual void addToken(QStringView text, TokenKind kind) = 0;
    virtual void addPlainText(QStringView text) = 0;
    virtual void addWhitespace(QStringView text) = 0;
};

// Turns the grammar's walk over one code block into coloured runs.
struct TextOutputFormat
{
    CodeColorTheme theme;

    struct Builder : CodeTokenSink
    {
        CodeColorTheme theme;
        StyledText accumulatedText;

        explicit Builder(CodeColorTheme theme) : theme(std::move(theme)) {}
        void addToken(QStringView text, TokenKind kind) override;
        void addPlainText(QStringView text) override;
        void addWhitespace(QStringView text) override;
        StyledText build() const;
    };

    Builder makeBuilder() const { return Builder(theme); }
};
