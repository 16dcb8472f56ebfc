#!/usr/bin/env bash
# Builds the benchmarks (Release) and runs them; each prints the program's figures and its floor's,
# minimum, median and maximum, and the ratios. Not part of the test command.
#   scripts/bench.sh [ROUNDS]   ROUNDS: start-ups of each program (default 8)
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-8}
bash scripts/deps.sh bench
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build build-bench --target benchmarks -j"$(nproc)"
# Debian's python3 carries python3-xlib; another python3 earlier on PATH may not.
python=/usr/bin/python3
[ -x "$python" ] || python=python3

# The web engine's start-up report is left out; the benchmarks' own lines all mention the goal or the files.
echo "== Render and save, times per call in microseconds: min, median, max of each side"
build-bench/bench/bench_render 2>&1 | grep -E 'goal'
build-bench/bench/bench_save 2>&1 | grep -E 'goal|bytes'
echo "== Render at a device pixel ratio of 2 (QT_SCALE_FACTOR=2): the display surfaces drawn as well"
QT_SCALE_FACTOR=2 build-bench/bench/bench_render 2>&1 | grep -E 'goal'

echo "== Render, instructions per call (callgrind), the program and its floor each alone"
instructions() {
    local side=$1 times=$2
    shift 2
    valgrind --tool=callgrind --callgrind-out-file=/dev/null --toggle-collect='*Renders*' \
        build-bench/bench/bench_render --side "$side" "$times" "$@" 2>&1 |
        sed -n 's/.*Collected : \([0-9]*\).*/\1/p' | awk -v n="$times" '{ printf "%.0f", $1 / n }'
}
for scale in 1 2; do
    for size in short long; do
        if [ $size = short ]; then times=50 extra=(); label="2 characters"; goal=1.10
        else times=3 extra=(--long); label="10,000 characters"; goal=1.00; fi
        [ $scale = 1 ] || label="$label, ratio $scale"
        p=$(QT_SCALE_FACTOR=$scale instructions project $times "${extra[@]}")
        f=$(QT_SCALE_FACTOR=$scale instructions floor $times "${extra[@]}")
        awk -v l="$label" -v p="$p" -v f="$f" -v g="$goal" \
            'BEGIN { printf "render, %-28s project %12d   floor %12d   ratio %5.2f   (goal <= %.2f)\n", l, p, f, p / f, g }'
    done
done

echo "== Start-up, timed from outside the processes"
"$python" bench/startup_bench.py build-bench "$rounds"
