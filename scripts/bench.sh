#!/usr/bin/env bash
# Builds the benchmarks (Release) and runs them; each prints the project's figure, its floor's and
# the ratio. Not part of the test command.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh test
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build build-bench --target benchmarks -j"$(nproc)"
# The web engine's start-up report is left out; the benchmarks' own lines all mention the goal or the files.
build-bench/bench/bench_render 2>&1 | grep -E 'goal|bytes'
build-bench/bench/bench_save 2>&1 | grep -E 'goal|bytes'
python3 bench/startup_bench.py build-bench 7
