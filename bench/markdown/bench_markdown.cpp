// Our cmark-gfm → QTextDocument builder against Qt's own importers on the same generated GitHub-
// flavoured markdown, in one run. Without tables the reference is QTextDocument::setMarkdown at
// 512 KB and at 1 MB (the step between the two shows whether either side grows faster than the
// input). With tables it is cmark-gfm's own HTML rendering loaded with QTextDocument::setHtml,
// since Qt's markdown importer slows down quadratically with the number of tables. Each case is
// timed building the document and laying it out at a fixed width, as the view does before its
// first frame; repetitions of all cases are interleaved.

#include "BenchSupport.h"
#include "markdown/MarkdownDocumentBuilder.h"

#include <QGuiApplication>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// Measures how long it takes to turn generated markdown into a laid-out QTextDocument, and prints
// ratios between the competing importers. main prepares three inputs up front, registers each
// pairing of input and importer as a benchmark that calls run, then looks up the medians by case
// name. The inputs are locals of main that the benchmarks reach through pointers, so they have to
// stay alive until the benchmarks have finished. The QGuiApplication has to exist before anything
// is built, because the styling and the layout need its fonts.
constexpr qsizetype kHalf = 512 * 1024;
constexpr qsizetype kFull = 1024 * 1024;

// Varied markdown of about the given size: every construct the view styles, in realistic proportions.
QString generatedMarkdown(bool tables, qsizetype bytes)
{
    QString md;
    // The size is tested only before a section is added, so the text overshoots the target by up
    // to one section of roughly a kilobyte. The extra 4096 covers that and keeps the string from
    // reallocating.
    md.reserve(bytes + 4096);
    for (int section = 0; md.size() < bytes; ++section) {
        const QString n = QString::number(section);
        md += "# Section " + n + "\n\n";
        md += "Intro paragraph " + n + " with *emphasis*, **strong text**, ~~struck words~~, `inline code`, "
              "a [link](https://example.com/page/" + n + ") and an autolink www.example.com/" + n + ".\n"
              "It continues on a second line with more plain words so that paragraphs have a realistic "
              "length, and a third clause for good measure.\n\n";
        md += "## Details " + n + "\n\n";
        md += "- First point about item " + n + "\n"
              "  - Nested detail with `code`\n"
              "    - Deeper still\n"
              "- Second point with **bold** words\n"
              "- Third point\n\n";
        md += "1. Step one\n2. Step two, *carefully*\n3. Step three\n\n";
        md += "- [x] Done task " + n + "\n- [ ] Open task " + n + "\n\n";
        md += "> A quoted remark about section " + n + ", with *style*.\n> Second quoted line.\n\n";
        md += "```swift\nfunc compute" + n + "(value: Int) -> Int {\n"
              "    // Doubles the value\n    let result = value * 2\n    return result + " + n + "\n}\n```\n\n";
        if (tables)
            md += "| Name | Count | Share |\n|:-----|:-----:|------:|\n"
                  "| alpha | " + n + " | 1.5 |\n| beta | 2 | 2.25 |\n| gamma | 3 | 3.75 |\n\n";
        md += "Closing paragraph of section " + n + " with a picture-free sentence and some trailing text.\n\n";
        // Puts a horizontal rule after every fourth section: 3, 7, 11 and so on.
        if (section % 4 == 3)
            md += "---\n\n";
    }
    return md;
}

const MarkdownDocumentBuilder &builder()
{
    // Built on the first call and then shared by later ones. That call must come after the
    // QGuiApplication is constructed, since the style takes its font from it.
    static const MarkdownDocumentBuilder b(
        MarkdownStyle::make(ThemeOption::gitHub(), ColorScheme::light, QGuiApplication::font()));
    return b;
}

// cmark-gfm's HTML for the same input, with the same extensions; made once, outside the timing,
// as the reference pays only for Qt's side.
QString cmarkHtml(const QByteArray &utf8)
{
    // Has to come before the lookups below: an extension that is not registered is not found, and
    // the loop would silently leave it out, so tables would come out as plain paragraphs.
    cmark_gfm_core_extensions_ensure_registered();
    cmark_parser *parser = cmark_parser_new(CMARK_OPT_DEFAULT);
    for (const char *name : {"table", "strikethrough", "autolink", "tasklist"}) {
        if (cmark_syntax_extension *extension = cmark_find_syntax_extension(name))
            cmark_parser_attach_syntax_extension(parser, extension);
    }
    cmark_parser_feed(parser, utf8.constData(), size_t(utf8.size()));
    cmark_node *root = cmark_parser_finish(parser);
    // The extension list belongs to the parser, so the parser is freed only after rendering. The
    // returned buffer belongs to the caller, and fromUtf8 copies it before it is freed.
    char *html = cmark_render_html(root, CMARK_OPT_DEFAULT, cmark_parser_get_syntax_extensions(parser));
    const QString text = QString::fromUtf8(html);
    std::free(html);
    cmark_node_free(root);
    cmark_parser_free(parser);
    return text;
}

enum class Path { ours, qtMarkdown, qtHtml };

struct Input
{
    QString markdown;
    QString html; // for the HTML reference only
    // Size of the markdown, even for the HTML case, so the throughputs of both sides of a pair
    // refer to the same amount of source.
    qsizetype utf8Bytes = 0;
};

// Shared body of all cases; path selects the importer. Path::qtHtml needs an input made with
// withHtml set, otherwise html is empty and an empty document would be timed.
void run(benchmark::State &state, Path path, const Input *input)
{
    for (auto _ : state) {
        auto doc = std::make_unique<QTextDocument>();
        switch (path) {
        case Path::ours:
            builder().build(doc.get(), input->markdown);
            break;
        case Path::qtMarkdown:
            doc->setMarkdown(input->markdown, QTextDocument::MarkdownDialectGitHub);
            break;
        case Path::qtHtml:
            doc->setHtml(input->html);
            break;
        }
        doc->setTextWidth(800);
        // Layout is lazy: asking for the size forces the whole document to be laid out at the
        // width just set. Without this call much of the layout work would escape the timing.
        benchmark::DoNotOptimize(doc->size());
        // Destroying a large document takes time too, so it happens while the clock is stopped.
        // The document is on the heap so that it can be released here, before timing resumes.
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * input->utf8Bytes);
}

Input makeInput(bool tables, qsizetype bytes, bool withHtml)
{
    Input input;
    input.markdown = generatedMarkdown(tables, bytes);
    const QByteArray utf8 = input.markdown.toUtf8();
    input.utf8Bytes = utf8.size();
    if (withHtml)
        input.html = cmarkHtml(utf8);
    return input;
}

} // namespace

int main(int argc, char **argv)
{
    // Must precede the QGuiApplication, which picks its platform plugin when constructed. A
    // platform already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    std::vector<char *> args = bench::arguments(argc, argv);
    int count = int(args.size()) - 1;
    benchmark::Initialize(&count, args.data());

    const Input half = makeInput(false, kHalf, false);
    const Input full = makeInput(false, kFull, false);
    const Input tables = makeInput(true, kFull, true);
    // The names also serve as keys for the median lookups below, so a renamed case must be renamed
    // there as well.
    const struct
    {
        const char *name;
        Path path;
        const Input *input;
    } cases[] = {
        {"no_tables_512KB/ours", Path::ours, &half},
        {"no_tables_512KB/qt_setMarkdown", Path::qtMarkdown, &half},
        {"no_tables_1MB/ours", Path::ours, &full},
        {"no_tables_1MB/qt_setMarkdown", Path::qtMarkdown, &full},
        {"tables_1MB/ours", Path::ours, &tables},
        {"tables_1MB/cmark_html_setHtml", Path::qtHtml, &tables},
    };
    for (const auto &c : cases) {
        // Each repetition builds one document, giving 11 separate samples per case from which the
        // median is taken.
        benchmark::RegisterBenchmark(c.name, run, c.path, c.input)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1)
            ->Repetitions(11);
    }
    std::printf("input: %lld and %lld bytes of markdown without tables, %lld with (UTF-8); built and laid out at 800 px\n",
                static_cast<long long>(half.utf8Bytes), static_cast<long long>(full.utf8Bytes),
                static_cast<long long>(tables.utf8Bytes));

    bench::MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    // Returns -1 when there is no median for the name, for instance when a filter excluded the
    // case. The checks for values above zero then skip the figure and also rule out a division by
    // zero.
    const auto realMs = [&](const char *name) {
        const auto *m = reporter.median(name);
        return m ? m->realMs : -1.0;
    };
    const double ours1 = realMs("no_tables_1MB/ours"), qt1 = realMs("no_tables_1MB/qt_setMarkdown");
    const double oursHalf = realMs("no_tables_512KB/ours"), qtHalf = realMs("no_tables_512KB/qt_setMarkdown");
    if (ours1 > 0 && qt1 > 0)
        bench::figure("markdown 1 MB without tables, build + layout (ours / Qt setMarkdown)", bench::format("%.0f ms", ours1),
                      bench::format("%.0f ms", qt1), ours1 / qt1, "<= 1.50");
    // Compares growth rather than speed. If ours goes from 100 to 200 ms and Qt from 80 to 176 ms,
    // the columns show 2.00x and 2.20x and the ratio is about 0.91. A ratio of 1 only says that
    // both grow alike; linear growth shows as about 2x in each column, as the input doubles.
    if (ours1 > 0 && oursHalf > 0 && qt1 > 0 && qtHalf > 0)
        bench::figure("markdown 512 KB -> 1 MB growth (ours / Qt)", bench::format("%.2fx", ours1 / oursHalf),
                      bench::format("%.2fx", qt1 / qtHalf), (ours1 / oursHalf) / (qt1 / qtHalf), "~1 (linear)");
    const double oursTables = realMs("tables_1MB/ours"), html = realMs("tables_1MB/cmark_html_setHtml");
    if (oursTables > 0 && html > 0)
        bench::figure("markdown 1 MB with tables, build + layout (ours / cmark HTML + setHtml)",
                      bench::format("%.0f ms", oursTables), bench::format("%.0f ms", html), oursTables / html, "<= 1.50");
    benchmark::Shutdown();
    return 0;
}
