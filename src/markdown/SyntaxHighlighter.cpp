/*
 * Splits source code into classified runs in one forward scan, with a single keyword list for all
 * languages. highlight() takes a builder from its format and has tokenize() fill it; tokenize()
 * serves any other sink as well. The lexer picks a rule by the character at its position, moves to
 * the end of what starts there and hands over that slice, so the sink receives the whole text in
 * order and without gaps. Each rule has to move the position forward, or the loop would not end.
 */
#include "markdown/SyntaxHighlighter.h"

#include <QSet>

#include <optional>

namespace {

const QSet<QStringView> &keywords()
{
    // Built once on first use. The views point into string literals, which last as long as the
    // program, so no text is copied.
    static const QSet<QStringView> words = [] {
        static const char16_t *const list[] = {
            // declarations and modifiers
            u"actor", u"associatedtype", u"async", u"class", u"const", u"convenience", u"deinit", u"enum",
            u"export", u"extension", u"extern", u"fileprivate", u"final", u"fn", u"func", u"function",
            u"def", u"import", u"impl", u"indirect", u"init", u"inline", u"inout", u"interface",
            u"internal", u"lazy", u"let", u"module", u"mut", u"mutating", u"namespace", u"nonisolated",
            u"nonmutating", u"open", u"operator", u"optional", u"override", u"package", u"private",
            u"protocol", u"pub", u"public", u"required", u"rethrows", u"some", u"any", u"static",
            u"struct", u"subscript", u"template", u"throws", u"trait", u"typealias", u"typename",
            u"type", u"unowned", u"using", u"var", u"virtual", u"weak", u"get", u"set", u"willSet",
            u"didSet", u"constexpr", u"noexcept", u"volatile", u"auto", u"void", u"int", u"char",
            u"bool", u"float", u"double", u"long", u"short", u"unsigned", u"signed",
            // statements
            u"await", u"break", u"case", u"catch", u"continue", u"default", u"defer", u"delete", u"do",
            u"elif", u"else", u"except", u"fallthrough", u"finally", u"for", u"guard", u"if", u"in",
            u"is", u"as", u"lambda", u"loop", u"match", u"new", u"pass", u"raise", u"repeat",
            u"return", u"switch", u"throw", u"try", u"where", u"while", u"with", u"yield", u"goto",
            u"sizeof",
            // values
            u"false", u"true", u"nil", u"null", u"nullptr", u"None", u"True", u"False", u"self",
            u"Self", u"super", u"this", u"undefined",
        };
        QSet<QStringView> set;
        for (const char16_t *w : list)
            set.insert(QStringView(w));
        return set;
    }();
    return words;
}

bool isIdentifierStart(QChar c)
{
    return c.isLetter() || c == u'_';
}

bool isIdentifierPart(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isSpace(QChar c)
{
    return c.isSpace();
}

// A character after which ".name" reads a member of a value rather than an implicit member.
bool endsValue(QChar c)
{
    // The closing brackets and quotes cover cases such as "f().x" and "a[0].x", the question and
    // exclamation marks cover "a?.x" and "a!.x".
    return isIdentifierPart(c) || c == u')' || c == u']' || c == u'}' || c == u'"' || c == u'\'' || c == u'?'
           || c == u'!' || c == u'>';
}

class Lexer
{
public:
    Lexer(QStringView code, CodeTokenSink &sink) : m_code(code), m_sink(sink) {}

    void run()
    {
        const qsizetype n = m_code.size();
        // The first matching branch wins, so comments and quotes are tested before the plain-text
        // branch that would otherwise take their first character.
        while (m_pos < n) {
            const qsizetype start = m_pos;
            const QChar c = m_code[m_pos];
            if (isSpace(c)) {
                while (m_pos < n && isSpace(m_code[m_pos]))
                    ++m_pos;
                m_sink.addWhitespace(m_code.sliced(start, m_pos - start));
            } else if (c == u'/' && peek(1) == u'/') {
                skipToLineEnd();
                token(start, TokenKind::comment);
            } else if (c == u'/' && peek(1) == u'*') {
                skipBlockComment();
                token(start, TokenKind::comment);
            } else if (c == u'"') {
                skipDoubleQuoted();
                token(start, TokenKind::string);
            } else if (c == u'\'' && closingQuoteOnLine()) {
                skipSingleQuoted();
                token(start, TokenKind::string);
            } else if ((c == u'#' || c == u'@') && isIdentifierStart(peek(1))) {
                // Steps over the sign so that it shares a token with its name, as in "#include" or
                // "@State". A sign with no name after it is left to the plain branch.
                ++m_pos;
                skipIdentifier();
                token(start, c == u'#' ? TokenKind::preprocessing : TokenKind::keyword);
            } else if (isAsciiDigit(c) && (start == 0 || !isIdentifierPart(m_code[start - 1]))) {
                // A digit right after a letter or digit does not start a number: in "3u8" the
                // token is "3u" and the 8 stays plain.
                skipNumber();
                token(start, TokenKind::number);
            } else if (isIdentifierStart(c)) {
                skipIdentifier();
                if (const std::optional<TokenKind> kind = identifierKind(start))
                    token(start, *kind);
                else
                    m_sink.addPlainText(m_code.sliced(start, m_pos - start));
            } else {
                skipPlain();
                m_sink.addPlainText(m_code.sliced(start, m_pos - start));
            }
        }
    }

private:
    QChar peek(qsizetype offset) const
    {
        const qsizetype at = m_pos + offset;
        // Past the end this gives a null character, which matches none of the lexer's tests, so
        // callers can look ahead without checking bounds.
        return at < m_code.size() ? m_code[at] : QChar();
    }

    void token(qsizetype start, TokenKind kind)
    {
        m_sink.addToken(m_code.sliced(start, m_pos - start), kind);
    }

    void skipToLineEnd()
    {
        // The line break is not consumed; it goes into the whitespace run that follows.
        while (m_pos < m_code.size() && m_code[m_pos] != u'\n')
            ++m_pos;
    }

    void skipBlockComment()
    {
        // Nested comments, as the grammar's languages mostly allow; unterminated runs to the end.
        int depth = 0;
        while (m_pos < m_code.size()) {
            if (m_code[m_pos] == u'/' && peek(1) == u'*') {
                ++depth;
                m_pos += 2;
            } else if (m_code[m_pos] == u'*' && peek(1) == u'/') {
                m_pos += 2;
                if (--depth == 0)
                    return;
            } else {
                ++m_pos;
            }
        }
    }

    void skipDoubleQuoted()
    {
        // Three quotes open a literal that may span lines. An empty "" does not match and is
        // closed at once by skipQuotedLine().
        if (peek(1) == u'"' && peek(2) == u'"') {
            m_pos += 3;
            while (m_pos < m_code.size()) {
                if (m_code[m_pos] == u'\\') {
                    m_pos += 2;
                } else if (m_code[m_pos] == u'"' && peek(1) == u'"' && peek(2) == u'"') {
                    m_pos += 3;
                    return;
                } else {
                    ++m_pos;
                }
            }
            // An escape as the last character moves the position one past the end, say to 11 in a
            // text of 10, so it is set back before the slice is cut.
            m_pos = m_code.size();
            return;
        }
        // The opening quote has to be passed first, or skipQuotedLine() would take it for the
        // closing one.
        ++m_pos;
        skipQuotedLine(u'"');
    }

    // A single-line literal; an unterminated one stops at the end of its line.
    void skipQuotedLine(QChar quote)
    {
        while (m_pos < m_code.size() && m_code[m_pos] != u'\n') {
            const QChar c = m_code[m_pos];
            // An escaped character is skipped together with its backslash, so \" does not end the
            // literal. A backslash at the end of the line or text is passed alone, which keeps the
            // position in range and the line break out of the token.
            if (c == u'\\' && m_pos + 1 < m_code.size() && m_code[m_pos + 1] != u'\n') {
                m_pos += 2;
                continue;
            }
            ++m_pos;
            if (c == quote)
                return;
        }
    }

    // Keeps a lone apostrophe, as in the Rust lifetime "&'a str", from colouring the rest of the
    // line as a string. Escapes are stepped over, so '\'' is closed by its last quote.
    bool closingQuoteOnLine() const
    {
        for (qsizetype i = m_pos + 1; i < m_code.size() && m_code[i] != u'\n'; ++i) {
            if (m_code[i] == u'\\')
                ++i;
            else if (m_code[i] == u'\'')
                return true;
        }
        return false;
    }

    void skipSingleQuoted()
    {
        ++m_pos;
        skipQuotedLine(u'\'');
    }

    void skipIdentifier()
    {
        while (m_pos < m_code.size() && isIdentifierPart(m_code[m_pos]))
            ++m_pos;
    }

    void skipNumber()
    {
        // Underscores are accepted as digit separators, so "1_000" is one number.
        const auto digits = [this](auto accept) {
            while (m_pos < m_code.size() && (accept(m_code[m_pos]) || m_code[m_pos] == u'_'))
                ++m_pos;
        };
        const auto isDecimal = isAsciiDigit;
        const auto isHex = [](QChar c) { return (c >= u'0' && c <= u'9') || (c.toLower() >= u'a' && c.toLower() <= u'f'); };
        const QChar radix = peek(1).toLower();
        if (m_code[m_pos] == u'0' && (radix == u'x' || radix == u'b' || radix == u'o')) {
            m_pos += 2;
            digits(isHex); // b and o take a subset; stray letters end up in the same token
        } else {
            digits(isDecimal);
            // The dot belongs to the number only if a digit follows. "1...5" therefore yields 1
            // first, and "3.count" leaves the name to be read as a property.
            if (peek(0) == u'.' && isDecimal(peek(1))) {
                ++m_pos;
                digits(isDecimal);
            }
            const QChar e = peek(0).toLower();
            // The exponent needs a digit, directly or after a sign. In "1.5e-3" the step of 2
            // passes "e-" and the 3 is read next; in "2em" the letters are taken as a suffix
            // below.
            if (e == u'e' && (isDecimal(peek(1)) || ((peek(1) == u'+' || peek(1) == u'-') && isDecimal(peek(2))))) {
                m_pos += 2;
                digits(isDecimal);
            }
        }
        // Suffixes such as 10f, 3u or 2L stay part of the number.
        while (m_pos < m_code.size() && m_code[m_pos].isLetter())
            ++m_pos;
    }

    // The kind of the identifier just read, or none for a plain name.
    std::optional<TokenKind> identifierKind(qsizetype start) const
    {
        const QStringView word = m_code.sliced(start, m_pos - start);
        // Only a bracket directly after the name makes it a call; a space between them does not.
        const bool calls = peek(0) == u'(';
        if (start > 0 && m_code[start - 1] == u'.') {
            // "a.b" reads a member; ".b" with no value before the dot names an implicit one.
            const bool afterValue = start > 1 && endsValue(m_code[start - 2]);
            // After "= " the name in ".red" is an implicit member, while "items.count" is a
            // property and "items.map(" a call. This is decided before the keyword test, so
            // "a.default" is a property too.
            if (!afterValue)
                return TokenKind::dotAccess;
            return calls ? TokenKind::call : TokenKind::property;
        }
        // Tested before calls so that "if(" stays a keyword. Calls in turn come before types, so
        // "Foo(" is a call and a bare "Foo" a type.
        if (keywords().contains(word))
            return TokenKind::keyword;
        if (calls)
            return TokenKind::call;
        // The word cannot be empty here, since run() has already seen its first character.
        if (word.front().isUpper())
            return TokenKind::type;
        return std::nullopt;
    }

    void skipPlain()
    {
        // Punctuation and other characters without a rule, up to the start of anything that has one.
        ++m_pos;
        // The first character is passed without a test because it may be one that stops this loop,
        // such as an unpaired apostrophe; the scan would otherwise stand still. A slash stops it
        // only where a comment begins.
        while (m_pos < m_code.size()) {
            const QChar c = m_code[m_pos];
            if (isSpace(c) || isIdentifierPart(c) || c == u'"' || c == u'\'' || c == u'#' || c == u'@'
                || (c == u'/' && (peek(1) == u'/' || peek(1) == u'*')))
                return;
            ++m_pos;
        }
    }

    QStringView m_code;
    CodeTokenSink &m_sink;
    // Start of the unread text. It must not lie beyond the end when a slice is cut, because
    // sliced() requires a range within the view.
    qsizetype m_pos = 0;
};

} // namespace

void SyntaxHighlighter::tokenize(QStringView code, CodeTokenSink &sink)
{
    Lexer(code, sink).run();
}

StyledText SyntaxHighlighter::highlight(QStringView code) const
{
    // The builder is itself the token sink, so the runs are collected during the scan and no
    // separate token list is kept.
    TextOutputFormat::Builder builder = m_format.makeBuilder();
    tokenize(code, builder);
    return builder.build();
}
