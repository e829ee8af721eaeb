#pragma once

#include <QtGlobal>
#include <cstdint>
#include <vector>

namespace vg::makedata {

// Deterministic random numbers. The standard distributions are implementation-defined, so
// the same seed would give another installation with another library; this one does not.
class Rng {
public:
    explicit Rng(quint64 seed) : state_(seed) {}

    // An independent stream for one part of the installation, so that a change in one part
    // leaves the others as they were.
    Rng fork(quint64 salt) const { return Rng(mix(state_ ^ mix(salt + 0x51ed270b9e3779b9ULL))); }

    quint64 next() {
        state_ += 0x9e3779b97f4a7c15ULL;
        return mix(state_);
    }
    // [lo, hi], both ends included.
    int range(int lo, int hi) {
        if (hi <= lo)
            return lo;
        const quint64 span = quint64(qint64(hi) - qint64(lo) + 1);
        return int(qint64(lo) + qint64(next() % span));
    }
    double uniform() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }
    double uniform(double lo, double hi) { return lo + (hi - lo) * uniform(); }
    bool chance(double p) { return uniform() < p; }

    template <typename T> const T& pick(const std::vector<T>& v) {
        return v[std::size_t(range(0, int(v.size()) - 1))];
    }
    template <typename T, std::size_t N> const T& pick(const T (&a)[N]) {
        return a[std::size_t(range(0, int(N) - 1))];
    }
    template <typename T> void shuffle(std::vector<T>& v) {
        for (std::size_t i = v.size(); i > 1; --i)
            std::swap(v[i - 1], v[std::size_t(range(0, int(i) - 1))]);
    }

private:
    static quint64 mix(quint64 z) {
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    quint64 state_;
};

} // namespace vg::makedata
