// The lenient decoder against nlohmann's own typed get<> with a hand-written from_json, both reading
// the same 10,000 task records from one tree parsed beforehand; prints both times and their ratio.
// `--once=lenient` or `--once=typed` decodes once and exits, for instruction counts under callgrind.

#include "json/SuperJSON.h"

#include <QDateTime>
#include <QString>
#include <QTimeZone>
#include <QUrl>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace bench {

using superjson::Json;

enum class TaskState { queued, running, succeeded, failed };

// The parameter only selects this overload. The decoder's visitor and the typed from_json both
// depend on this one table, so a new state needs one new pair here to be known to both sides.
constexpr auto describe(TaskState)
{
    using enum TaskState;
    return superjson::rawValues<TaskState>(
        {{queued, "queued"}, {running, "running"}, {succeeded, "succeeded"}, {failed, "failed"}});
}

struct Owner
{
    QString name;
    qint64 level = 0;
    friend bool operator==(const Owner &, const Owner &) = default;
};

// The visitor is called once per member with its JSON key and a reference to fill, so the struct
// itself holds no parsing code. The keys must match those in from_json and sampleTree.
template <class V>
void describe(V &v, Owner &r)
{
    v("name", r.name);
    v("level", r.level);
}

// A new member has to be added to describe, from_json and sampleTree together. The defaulted
// comparison covers every member, so one that only a single side fills makes checkSidesAgree abort
// as soon as the input holds a value other than the default.
struct TaskRecord
{
    QString id;
    qint64 priority = 0;
    double progress = 0;
    bool pinned = false;
    TaskState state = TaskState::queued;
    std::optional<QUrl> preview;
    QDateTime created; // seconds since 2001-01-01 UTC, the decoder's default date form
    std::vector<QString> tags;
    std::optional<Owner> owner;
    qint64 imageCount = 0;
    friend bool operator==(const TaskRecord &, const TaskRecord &) = default;
};

template <class V>
void describe(V &v, TaskRecord &r)
{
    v("id", r.id);
    v("priority", r.priority);
    v("progress", r.progress);
    v("pinned", r.pinned);
    v("state", r.state);
    v("preview", r.preview);
    v("created", r.created);
    v("tags", r.tags);
    v("owner", r.owner);
    v("imageCount", r.imageCount);
}

// ----- the typed side: exact kinds, as nlohmann's own conversions expect -----

QString text(const Json &value)
{
    // Taking a reference avoids copying the std::string before the UTF-16 conversion. A value that
    // is not a string throws.
    const auto &s = value.get_ref<const std::string &>();
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// Treats a missing key and an explicit null alike, returning nullptr for both. Otherwise the
// pointer leads into the object and is valid only as long as the tree is.
const Json *present(const Json &object, const char *key)
{
    const auto it = object.find(key);
    return it == object.end() || it->is_null() ? nullptr : &*it;
}

void from_json(const Json &j, TaskState &state)
{
    const auto &raw = j.get_ref<const std::string &>();
    // Compares the exact spelling against the cases in turn; a name outside the table is an error
    // here, not a default.
    for (const auto &[value, name] : describe(TaskState{}).cases) {
        if (raw == name) {
            state = value;
            return;
        }
    }
    throw std::runtime_error("unknown task state " + raw);
}

void from_json(const Json &j, Owner &owner)
{
    owner.name = text(j.at("name"));
    owner.level = j.at("level").get<qint64>();
}

// Called by nlohmann for each array element, through get<Records>(). It expects a freshly
// constructed record: tags are appended, and preview and owner are left untouched when absent or
// null. at() throws if a required key is missing.
void from_json(const Json &j, TaskRecord &r)
{
    r.id = text(j.at("id"));
    r.priority = j.at("priority").get<qint64>();
    r.progress = j.at("progress").get<double>();
    r.pinned = j.at("pinned").get<bool>();
    r.state = j.at("state").get<TaskState>();
    if (const Json *preview = present(j, "preview"))
        r.preview = QUrl(text(*preview), QUrl::StrictMode);
    // 978307200 is the number of seconds from 1970-01-01 to 2001-01-01 UTC. A stored 700000000
    // becomes 1678307200 Unix seconds, then 1678307200000 ms.
    const double seconds = j.at("created").get<double>() + 978307200.0;
    r.created = QDateTime::fromMSecsSinceEpoch(std::llround(seconds * 1000.0), QTimeZone::utc());
    const Json &tags = j.at("tags");
    r.tags.reserve(tags.size());
    for (const Json &tag : tags)
        r.tags.push_back(text(tag));
    if (const Json *owner = present(j, "owner"))
        r.owner = owner->get<Owner>();
    r.imageCount = j.at("imageCount").get<qint64>();
}

// ----- input -----

// Well-formed replies: every kind exact, optional members sometimes absent and sometimes null.
const Json &sampleTree()
{
    // Built once, on the first call. main makes that call before any benchmark starts, so neither
    // generating nor parsing the input is ever timed.
    static const Json tree = [] {
        // The fixed seed, with plain remainders instead of library distributions, gives the same
        // records on every run. Adding, removing or reordering a random() call changes all values
        // drawn after it.
        std::mt19937 random(20240611);
        const char *states[] = {"queued", "running", "succeeded", "failed"};
        const char *words[] = {"portrait", "night", "retouch", "hd", "anime", "sketch", "warm", "batch"};
        std::string textForm = "[";
        for (int i = 0; i < 10000; ++i) {
            Json r;
            r["id"] = "task-" + std::to_string(100000 + i) + "-" + std::to_string(random() % 100000);
            r["priority"] = std::int64_t(random() % 10);
            r["progress"] = double(random() % 10000) / 100.0;
            r["pinned"] = random() % 3 == 0;
            r["state"] = states[random() % 4];
            // Record 0 gets a URL, record 1 a null, record 2 no key at all, and so on in turn, so
            // both decoders meet all three forms.
            switch (i % 3) {
            case 0:
                r["preview"] = "https://img.example.com/previews/" + std::to_string(i) + ".jpg?size=" + std::to_string(random() % 1024);
                break;
            case 1:
                r["preview"] = nullptr;
                break;
            default:
                break; // absent
            }
            r["created"] = std::int64_t(700000000 + random() % 50000000);
            Json tags = Json::array();
            // n is drawn once, before the loop, giving 0 to 4 tags; the same word may come up
            // twice.
            for (unsigned t = 0, n = random() % 5; t < n; ++t)
                tags.push_back(words[random() % 8]);
            r["tags"] = std::move(tags);
            // Even records have an owner. Of the odd ones, 1, 5, 9 carry null and 3, 7, 11 lack
            // the key.
            if (i % 2 == 0)
                r["owner"] = Json{{"name", "user" + std::to_string(random() % 5000)}, {"level", std::int64_t(random() % 8)}};
            else if (i % 4 == 1)
                r["owner"] = nullptr;
            r["imageCount"] = std::int64_t(random() % 9);
            if (i)
                textForm += ',';
            textForm += r.dump();
        }
        textForm += "]";
        Json parsed;
        std::string error;
        // The records go through text and back so that both sides read a tree made by the parser,
        // not one assembled by hand.
        if (!superjson::parseJSON(textForm, parsed, &error)) {
            std::fprintf(stderr, "bench_json: sample does not parse: %s\n", error.c_str());
            std::abort();
        }
        return parsed;
    }();
    return tree;
}

using Records = std::vector<TaskRecord>;

[[gnu::noinline]] Records decodeOnceLenient(const Json &tree)
{
    auto result = superjson::decodeLenient<Records>(tree);
    if (!result) {
        std::fprintf(stderr, "bench_json: lenient decode failed: %s\n", result.error().what());
        std::abort();
    }
    return std::move(*result);
}

// Errors arrive as exceptions, which nothing in this program catches, so a bad record ends the run
// just as the abort does on the lenient side.
[[gnu::noinline]] Records decodeOnceTyped(const Json &tree)
{
    return tree.get<Records>();
}

enum class Side { lenient, typed };

// The one decode callgrind counts (--toggle-collect='*countedDecode*'); the agreement check before
// it and the records' destruction after it stay out of the count, as they stay out of the timing.
[[gnu::noinline]] Records countedDecode(const Json &tree, Side side)
{
    return side == Side::lenient ? decodeOnceLenient(tree) : decodeOnceTyped(tree);
}

// Both sides must read the same values, or the comparison means nothing.
void checkSidesAgree(const Json &tree)
{
    const Records lenient = decodeOnceLenient(tree);
    const Records typed = decodeOnceTyped(tree);
    // Sizes come first because the loop below uses one index for both vectors and the tree.
    if (lenient.size() != tree.size() || typed.size() != tree.size()) {
        std::fprintf(stderr, "bench_json: record counts differ: tree %zu, lenient %zu, typed %zu\n", tree.size(),
                     lenient.size(), typed.size());
        std::abort();
    }
    for (std::size_t i = 0; i < lenient.size(); ++i) {
        if (!(lenient[i] == typed[i])) {
            std::fprintf(stderr, "bench_json: record %zu differs between the decoders: %s\n", i, tree[i].dump().c_str());
            std::abort();
        }
    }
}

void run(benchmark::State &state, Side side)
{
    const Json &tree = sampleTree();
    for (auto _ : state) {
        Records records = side == Side::lenient ? decodeOnceLenient(tree) : decodeOnceTyped(tree);
        // Keeps the optimiser from dropping a decode whose result is otherwise unused.
        benchmark::DoNotOptimize(records.data());
        // Destroying 10,000 records costs the same on either side and would pull the ratio towards
        // 1, so it happens with the clock stopped.
        state.PauseTiming();
        records = {};
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(tree.size()));
}

// Console output as usual, plus the aggregated real times of each benchmark for the ratios.
class RecordingReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            // Single repetitions are skipped. function_name is the bare registered name, without
            // suffixes such as the repetition count, so main can look it up with the string it
            // registered.
            if (run.run_type == Run::RT_Aggregate)
                times[run.aggregate_name][run.run_name.function_name] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // aggregate ("min", "median") → benchmark → milliseconds
    std::map<std::string, std::map<std::string, double>> times;
};

} // namespace bench

int main(int argc, char **argv)
{
    using namespace bench;
    const Json &tree = sampleTree();
    checkSidesAgree(tree);

    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--once=lenient") == 0 || std::strcmp(argv[i], "--once=typed") == 0) {
            const Side side = std::strcmp(argv[i], "--once=lenient") == 0 ? Side::lenient : Side::typed;
            std::printf("decoded %zu records once\n", countedDecode(tree, side).size());
            return 0;
        }
    }

    // Repetitions of the two sides interleave at random, so that a burst of load on the machine
    // falls on both; the fastest repetition is the least disturbed one.
    std::vector<char *> args(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    // Placed right after the program name, so a flag given on the command line comes later and
    // overrides it.
    args.insert(args.begin() + 1, interleave);
    int argCount = int(args.size());
    benchmark::Initialize(&argCount, args.data());
    const char *lenientName = "decode_10000/lenient_superjson";
    const char *typedName = "decode_10000/typed_nlohmann_get";
    for (const auto &[name, side] : {std::pair{lenientName, Side::lenient}, std::pair{typedName, Side::typed}}) {
        // The trailing argument is handed on to run as its side. The library adds the median
        // itself once there are repetitions, but "min" exists only through this ComputeStatistics
        // call, and the summary loop looks it up by that name.
        benchmark::RegisterBenchmark(name, run, side)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(0.5)
            ->Repetitions(15)
            ->ComputeStatistics("min", [](const std::vector<double> &v) { return *std::min_element(v.begin(), v.end()); });
    }
    std::printf("input: one parsed tree of %zu task records; both decoders agree on every value\n", tree.size());
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // If a filter left out one side, its lookup fails and the line is skipped. A ratio of 12 ms to
    // 8 ms prints as 1.50, just within the target.
    for (const char *aggregate : {"min", "median"}) {
        const auto &times = reporter.times[aggregate];
        const auto lenient = times.find(lenientName);
        const auto typed = times.find(typedName);
        if (lenient != times.end() && typed != times.end())
            std::printf("%-6s lenient %7.2f ms   typed %7.2f ms   ratio lenient/typed %.2f (target <= 1.5)\n", aggregate,
                        lenient->second, typed->second, lenient->second / typed->second);
    }
    benchmark::Shutdown();
    return 0;
}
