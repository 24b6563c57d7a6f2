#pragma once

// What every benchmark here shares: Google Benchmark's arguments for side-by-side runs, and the
// summary lines that bench/run-all.sh gathers into one table.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

namespace bench {

// The program's arguments plus the one that makes figures comparable: the repetitions of all
// cases interleaved in random order, so a drifting machine hits both sides alike. Arguments given
// on the command line come later and win.
inline std::vector<char *> arguments(int argc, char **argv)
{
    static std::string interleave = "--benchmark_enable_random_interleaving=true";
    std::vector<char *> args{argv[0], interleave.data()};
    for (int i = 1; i < argc; ++i)
        args.push_back(argv[i]);
    args.push_back(nullptr);
    return args;
}

// The console table as usual, plus the medians over the repetitions of each case, in milliseconds.
class MedianReporter : public benchmark::ConsoleReporter
{
public:
    // Colours only on a terminal (the reporter object decides, not the command line).
    MedianReporter() : ConsoleReporter(::isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

    struct Median
    {
        double realMs = 0;
        double cpuMs = 0;
    };

    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.error_occurred)
                m_failed[run.run_name.function_name] = true;
            else if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                m_medians[run.run_name.function_name] = {toMs(run.GetAdjustedRealTime(), run.time_unit),
                                                         toMs(run.GetAdjustedCPUTime(), run.time_unit)};
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Nothing when the case failed or did not run.
    const Median *median(const std::string &name) const
    {
        if (m_failed.count(name))
            return nullptr;
        const auto it = m_medians.find(name);
        return it == m_medians.end() ? nullptr : &it->second;
    }

private:
    static double toMs(double value, benchmark::TimeUnit unit)
    {
        switch (unit) {
        case benchmark::kNanosecond: return value / 1e6;
        case benchmark::kMicrosecond: return value / 1e3;
        case benchmark::kMillisecond: return value;
        case benchmark::kSecond: return value * 1e3;
        }
        return value;
    }

    std::map<std::string, Median> m_medians;
    std::map<std::string, bool> m_failed;
};

// One row of the summary: "figure<TAB>measure<TAB>ours<TAB>reference<TAB>ratio<TAB>goal".
// The ratio is ours / reference unless the goal says otherwise.
inline void figure(const char *measure, const std::string &ours, const std::string &reference, double ratio,
                   const char *goal)
{
    std::printf("figure\t%s\t%s\t%s\t%.2f\t%s\n", measure, ours.c_str(), reference.c_str(), ratio, goal);
    std::fflush(stdout);
}

inline std::string format(const char *pattern, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

} // namespace bench
