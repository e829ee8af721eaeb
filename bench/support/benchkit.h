#pragma once

// What the benchmarks share: timing in milliseconds, best and median of several runs, a side
// measured against a bare side run by run, figures printed beside their goals, and the
// installation a benchmark works on.

#include "tools/makedata/generator.h"

#include <QDir>
#include <QElapsedTimer>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace vg::bench {

inline double ms(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

struct Figures {
    double best = 1e18;
    double median = 0;
};

inline double median(std::vector<double> v) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

inline Figures figuresOf(const std::vector<double>& v) {
    if (v.empty())
        return {};
    return {*std::min_element(v.begin(), v.end()), median(v)};
}

template <typename F> Figures measure(int runs, F f) {
    std::vector<double> all;
    all.reserve(std::size_t(std::max(runs, 0)));
    for (int i = 0; i < runs; ++i)
        all.push_back(f());
    return figuresOf(all);
}

// The program's side against the bare side of the same work. The machine's speed swings over
// minutes, so the sides alternate run by run (A B B A A B ...) and each run's ratio is taken
// against its neighbour of the other side; the median of those ratios is the figure.
struct Paired {
    Figures ours;
    Figures bare;
    double ratio = 0;    // median of the paired ratios ours / bare
    double ratioLo = 0;  // their spread
    double ratioHi = 0;
    int pairs = 0;
};

// `ours` and `bare` each do the work once and return its milliseconds. One pair runs first
// unrecorded, to warm the page cache and the statements of both sides alike.
template <typename A, typename B> Paired measurePaired(int pairs, A ours, B bare, bool warmUp = true) {
    if (warmUp) {
        ours();
        bare();
    }
    std::vector<double> a, b, r;
    for (int i = 0; i < pairs; ++i) {
        double x = 0, y = 0;
        if (i % 2 == 0) {
            x = ours();
            y = bare();
        } else {
            y = bare();
            x = ours();
        }
        a.push_back(x);
        b.push_back(y);
        r.push_back(x / std::max(y, 1e-6));
    }
    Paired p;
    p.ours = figuresOf(a);
    p.bare = figuresOf(b);
    p.ratio = median(r);
    p.ratioLo = *std::min_element(r.begin(), r.end());
    p.ratioHi = *std::max_element(r.begin(), r.end());
    p.pairs = pairs;
    return p;
}

inline void printPaired(const char* what, const Paired& p) {
    std::printf("%s: ours median %.1f ms (best %.1f), bare median %.1f ms (best %.1f); "
                "ratio %.2f (median of %d alternated pairs, %.2f-%.2f)\n",
                what, p.ours.median, p.ours.best, p.bare.median, p.bare.best, p.ratio, p.pairs, p.ratioLo,
                p.ratioHi);
    std::fflush(stdout);
}

// One figure beside its goal: "at most `limit`" when `atMost`, else "under `limit`".
inline bool printGoal(const char* what, double value, const char* unit, double limit, bool atMost = true) {
    const bool met = atMost ? value <= limit : value < limit;
    std::printf("GOAL %-52s %10.2f %-3s goal %s %.2f %-3s %s\n", what, value, unit, atMost ? "<=" : "<", limit,
                unit, met ? "met" : "MISSED");
    std::fflush(stdout);
    return met;
}

// The number of runs given last on the command line ("DIR RUNS", "--firms N RUNS"), taken off
// `args`; `fallback` without one.
inline int takeRunCount(QStringList& args, int fallback) {
    if ((args.size() == 3 && args[1] != QLatin1String("--firms")) || args.size() == 4)
        return std::max(1, args.takeLast().toInt());
    return fallback;
}

// The installation named on the command line ("DIR"), or one of "--firms N" (default
// `firms`) generated into `work` without pictures.
inline QString installationFor(const QStringList& args, const QTemporaryDir& work, int firms) {
    if (args.size() >= 3 && args[1] == QLatin1String("--firms"))
        firms = args[2].toInt();
    else if (args.size() >= 2)
        return args[1];
    QString source = work.filePath(QStringLiteral("install"));
    vg::makedata::Options o;
    o.firms = firms;
    o.pictures = false;
    std::printf("generating %d firms...\n", firms);
    std::fflush(stdout);
    vg::makedata::generate(source, o);
    return source;
}

} // namespace vg::bench
