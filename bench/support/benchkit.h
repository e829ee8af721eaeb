#pragma once

// What the benchmarks share: timing in milliseconds, best and median of several runs, and the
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

template <typename F> Figures measure(int runs, F f) {
    std::vector<double> all;
    for (int i = 0; i < runs; ++i)
        all.push_back(f());
    std::sort(all.begin(), all.end());
    return {all.front(), all[all.size() / 2]};
}

// The installation named on the command line ("DIR"), or one of "--firms N" (default
// `firms`) generated into `work` without pictures.
inline QString installationFor(const QStringList& args, const QTemporaryDir& work, int firms) {
    if (args.size() >= 3 && args[1] == QLatin1String("--firms"))
        firms = args[2].toInt();
    else if (args.size() >= 2)
        return args[1];
    const QString source = work.filePath(QStringLiteral("install"));
    vg::makedata::Options o;
    o.firms = firms;
    o.pictures = false;
    std::printf("generating %d firms...\n", firms);
    std::fflush(stdout);
    vg::makedata::generate(source, o);
    return source;
}

} // namespace vg::bench
