#pragma once
// Timing helpers for the benchmarks: medians of repeated, interleaved runs.

#include "app/globals.h"
#include "app/ids.h"
#include "platform/runtime.h"
#include "runtime/core/process.h"

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace bench {

/// Microseconds per iteration of fn, the median of `rounds` rounds of `iterations` calls each.
inline double medianMicros(const std::function<void()>& fn, int rounds, int iterations)
{
    std::vector<double> samples;
    for (int r = 0; r < rounds; ++r) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < iterations; ++i)
            fn();
        const auto end = std::chrono::steady_clock::now();
        samples.push_back(std::chrono::duration<double, std::micro>(end - start).count() / iterations);
    }
    std::nth_element(samples.begin(), samples.begin() + samples.size() / 2, samples.end());
    return samples[samples.size() / 2];
}

/// Runs the two sides alternately, so that both see the same machine state, and prints the ratio.
inline void compare(const char* name, const std::function<void()>& project, const std::function<void()>& floor,
                    double goal, int rounds = 15, int iterations = 20)
{
    std::vector<double> p, f;
    for (int r = 0; r < rounds; ++r) {
        p.push_back(medianMicros(project, 1, iterations));
        f.push_back(medianMicros(floor, 1, iterations));
    }
    std::sort(p.begin(), p.end());
    std::sort(f.begin(), f.end());
    const double pm = p[p.size() / 2];
    const double fm = f[f.size() / 2];
    std::printf("%-28s project %10.1f us   floor %10.1f us   ratio %5.2f   (goal <= %.2f)\n", name, pm, fm, pm / fm, goal);
}

/// The process prepared as the program prepares it, on the offscreen platform unless another is
/// asked for, and the program's steps up to its message loop: the main window loaded and drawn.
class ProgramUnderTest {
public:
    ProgramUnderTest(int& argc, char** argv) : m_app((prepare(), argc), argv)
    {
        RuntimeStartup();
        InitGlobals();
        AddExitRoutine(&FreeGlobals);
        LoadStartWindow(ids::MainWindow);
    }

private:
    static void prepare()
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        rt::prepareProcess();
    }
    QApplication m_app;
};

} // namespace bench
