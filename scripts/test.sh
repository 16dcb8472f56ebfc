#!/usr/bin/env bash
# Builds the project and runs every test: the in-process tests and the end-to-end scenarios on
# a virtual X server. Installs what the tests need when it is missing.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh test
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)"
cd build
ctest --output-on-failure -j"$(nproc)" "$@"
