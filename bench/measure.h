#pragma once

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <vector>

namespace tessaly::bench {

/// A job that did not do its work has no speed: this throws, and so ends the benchmark.
inline void Require(bool condition, const char* failure) {
    if (!condition)
        throw std::runtime_error(failure);
}

template <class Work>
double SecondsFor(Work work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

/// Of an odd number of values.
inline double Median(std::vector<double> values) {
    std::ranges::sort(values);
    return values[values.size() / 2];
}

} // namespace tessaly::bench
