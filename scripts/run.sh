#!/usr/bin/env bash
# Builds the program (installing what it needs when missing) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh run
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DMOJI_WERROR=OFF >/dev/null
cmake --build build --target mojigongfang -j"$(nproc)"
exec build/mojigongfang
