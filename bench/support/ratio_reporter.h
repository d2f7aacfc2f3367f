// The console report of a benchmark run, followed by tables of ratios of
// its times, so that a run on a shared, noisy machine is read as ratios of
// figures taken side by side rather than as bare times.
//
// Each time is the median real time of a benchmark's repetitions, or the
// time of its single run when there are none. A line whose times are not
// all known (a benchmark filtered out or left out of the build) is dropped,
// and so is a section left with no lines.
#pragma once

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace bench {

class RatioReporter : public benchmark::ConsoleReporter {
  public:
    RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Color : OO_None) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            const double seconds =
                run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            const std::string name = run.run_name.str();
            if (run.run_type == Run::RT_Aggregate) {
                if (run.aggregate_name == "median") medians_[name] = seconds;
            } else if (run.repetitions <= 1) {
                singles_[name] = seconds;
            }
        }
    }

    // The time of the benchmark named `name` (as the report names it, with
    // its arguments) in seconds, or a negative number when it did not run.
    double time(const std::string& name) const {
        if (const auto it = medians_.find(name); it != medians_.end()) return it->second;
        if (const auto it = singles_.find(name); it != singles_.end()) return it->second;
        return -1;
    }

    // The sum of the times, or a negative number when one of them is unknown.
    double sum(const std::vector<std::string>& names) const {
        double total = 0;
        for (const std::string& name : names) {
            const double t = time(name);
            if (t < 0) return -1;
            total += t;
        }
        return total;
    }

    // One line of a table: a / b with both times, or an empty string when
    // either is unknown or b is not positive.
    static std::string line(const std::string& label, double a, double b) {
        if (!(a > 0 && b > 0)) return {};
        char text[200];
        std::snprintf(text, sizeof text, "  %-40s %8.2f   (%.1f us / %.1f us)", label.c_str(),
                      a / b, a * 1e6, b * 1e6);
        return text;
    }

    std::string ratio(const std::string& label, const std::string& a, const std::string& b) const {
        return line(label, time(a), time(b));
    }

    // Prints the section's title and its lines, unless all of them are empty.
    static void section(const std::string& title, const std::vector<std::string>& lines) {
        bool any = false;
        for (const std::string& text : lines) any = any || !text.empty();
        if (!any) return;
        std::printf("\n%s\n", title.c_str());
        for (const std::string& text : lines)
            if (!text.empty()) std::printf("%s\n", text.c_str());
    }

  private:
    std::map<std::string, double> medians_;
    std::map<std::string, double> singles_;
};

}  // namespace bench
