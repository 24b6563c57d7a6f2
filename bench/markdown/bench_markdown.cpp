// Our cmark-gfm → QTextDocument builder against Qt's own QTextDocument::setMarkdown on the same
// generated megabyte of GitHub-flavoured markdown, in one run; prints both and their ratio.

#include "markdown/MarkdownDocumentBuilder.h"

#include <QGuiApplication>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>

namespace {

// About a megabyte of varied markdown: every construct the view styles, in realistic proportions.
// Qt's own importer slows down quadratically with the number of tables, so the set is also
// measured without them, where the comparison is about the rest of the work.
QString generatedMarkdown(bool tables, qsizetype bytes = 1 << 20)
{
    QString md;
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
        if (section % 4 == 3)
            md += "---\n\n";
    }
    return md;
}

const QString &sample(bool tables)
{
    static const QString withTables = generatedMarkdown(true);
    static const QString withoutTables = generatedMarkdown(false);
    return tables ? withTables : withoutTables;
}

const MarkdownDocumentBuilder &builder()
{
    static const MarkdownDocumentBuilder b(
        MarkdownStyle::make(ThemeOption::gitHub(), ColorScheme::light, QGuiApplication::font()));
    return b;
}

enum class Path { ours, qt };

void run(benchmark::State &state, Path path, bool tables, bool layout)
{
    const QString &md = sample(tables);
    for (auto _ : state) {
        auto doc = std::make_unique<QTextDocument>();
        if (path == Path::ours)
            builder().build(doc.get(), md);
        else
            doc->setMarkdown(md, QTextDocument::MarkdownDialectGitHub);
        if (layout) {
            doc->setTextWidth(800);
            benchmark::DoNotOptimize(doc->size());
        }
        benchmark::DoNotOptimize(doc->characterCount());
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * md.toUtf8().size());
}

// Console output as usual, plus the real time of each run for the ratios.
class RecordingReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.run_type == Run::RT_Iteration)
                times[run.benchmark_name()] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    struct Case
    {
        const char *name;
        bool tables;
        bool layout;
    };
    const Case cases[] = {{"build", true, false},
                          {"build_no_tables", false, false},
                          {"build_and_layout_no_tables", false, true}};
    for (const Case &c : cases) {
        for (const auto &[suffix, path] : {std::pair{"ours", Path::ours}, std::pair{"qt_setMarkdown", Path::qt}}) {
            const std::string name = std::string(c.name) + "/" + suffix;
            benchmark::RegisterBenchmark(name.c_str(), run, path, c.tables, c.layout)
                ->Unit(benchmark::kMillisecond)
                ->MinTime(2.0);
        }
    }

    std::printf("input: %lld bytes of markdown with tables, %lld without (UTF-8)\n",
                static_cast<long long>(sample(true).toUtf8().size()),
                static_cast<long long>(sample(false).toUtf8().size()));
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto timeOf = [&](const std::string &prefix) -> double {
        for (const auto &[name, time] : reporter.times) {
            if (name.rfind(prefix, 0) == 0)
                return time;
        }
        return -1;
    };
    for (const Case &c : cases) {
        const double ours = timeOf(std::string(c.name) + "/ours");
        const double qt = timeOf(std::string(c.name) + "/qt_setMarkdown");
        if (ours > 0 && qt > 0)
            std::printf("%-27s ours %9.1f ms   Qt setMarkdown %9.1f ms   ratio ours/Qt %.2f\n", c.name, ours, qt, ours / qt);
    }
    benchmark::Shutdown();
    return 0;
}
