#pragma once
// Timing helpers for the in-process benchmarks: the program's side and its floor run alternately,
// and each reports the minimum, median and maximum of its rounds.

#include "app/program.h"
#include "platform/program.h"
#include "runtime/core/process.h"
#include "runtime/core/startup.h"

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

namespace bench {

/// Microseconds per call of fn over one round of `iterations` calls.
inline double roundMicros(const std::function<void()>& fn, int iterations)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < iterations; ++i)
        fn();
    const auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::micro>(end - start).count() / iterations;
}

struct Spread {
    double min, median, max;
};

inline Spread spread(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    return { samples.front(), samples[samples.size() / 2], samples.back() };
}

/// Runs the two sides alternately, so that both see the same machine state, and prints one line:
/// min, median and max of each side's rounds, the ratio of the medians and the goal.
inline void compare(const char* name, const std::function<void()>& project, const std::function<void()>& floor,
    double goal, int rounds = 15, int iterations = 20)
{
    std::vector<double> p, f;
    for (int r = 0; r < rounds; ++r) {
        p.push_back(roundMicros(project, iterations));
        f.push_back(roundMicros(floor, iterations));
    }
    const Spread ps = spread(p), fs = spread(f);
    std::printf("%-26s project %9.1f %9.1f %9.1f us   floor %9.1f %9.1f %9.1f us   ratio %5.2f   (goal <= %.2f)\n",
        name, ps.min, ps.median, ps.max, fs.min, fs.median, fs.max, ps.median / fs.median, goal);
}

/// With "--side project N" or "--side floor N" on the command line, runs only that side N times
/// and returns true, for an instruction count under callgrind (see scripts/bench.sh).
inline bool runOneSide(int argc, char** argv, void (*project)(int), void (*floor)(int))
{
    for (int i = 1; i + 2 < argc; ++i) {
        if (std::strcmp(argv[i], "--side") != 0)
            continue;
        const int times = std::atoi(argv[i + 2]);
        if (std::strcmp(argv[i + 1], "project") == 0)
            project(times);
        else
            floor(times);
        return true;
    }
    return false;
}

/// The process prepared as the program prepares it, on the offscreen platform unless another is
/// asked for, and the program's steps up to its message loop: the main window loaded and drawn.
class ProgramUnderTest {
public:
    ProgramUnderTest(int& argc, char** argv)
        : m_app((prepare(), argc), argv)
    {
        rt::setProgram(TheProgram());
        startUp();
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
