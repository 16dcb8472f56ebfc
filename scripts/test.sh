#!/usr/bin/env bash
# Builds the project and runs every test, installing what the tests need when it is missing:
#   1. build/       the in-process tests and the end-to-end scenarios on a virtual X server;
#   2. build-asan/  the same tests built with AddressSanitizer, LeakSanitizer and UBSan (with g++,
#                   as Qt is); any sanitizer report fails the run;
#   3. build-fuzz/  the libFuzzer targets (clang), each run for a bounded time on a copy of its
#                   seed corpus, so that the repository is not written.
# Before them, every C++ file is checked against .clang-format; every build treats compiler
# warnings as errors.
# Arguments go to the first ctest run (for example -R e2e_save); JOBS sets the parallelism.
# The last line counts every test of the three parts: "N passed, M failed".
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=${JOBS:-$(nproc)}
fuzz_seconds=30
bash scripts/deps.sh test

passed=0
failed=0

# Runs ctest in the current folder and adds its counts; a run without its summary line (ctest
# itself failed) counts as one failure.
count_ctest() {
    local log
    log=$(mktemp)
    ctest "$@" 2>&1 | tee "$log" || true
    local summary
    summary=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1 || true)
    rm -f "$log"
    if [[ $summary =~ ([0-9]+)\ tests?\ failed\ out\ of\ ([0-9]+) ]]; then
        passed=$((passed + BASH_REMATCH[2] - BASH_REMATCH[1]))
        failed=$((failed + BASH_REMATCH[1]))
    else
        failed=$((failed + 1))
    fi
}

echo "== Style: every C++ file laid out as .clang-format says"
unformatted=()
while IFS= read -r -d '' file; do
    clang-format --dry-run --Werror "$file" >/dev/null 2>&1 || unformatted+=("$file")
done < <(find app platform runtime tests bench -name '*.cpp' -print0 -o -name '*.h' -print0 | sort -z)
if [ ${#unformatted[@]} -eq 0 ]; then
    echo "every file as laid out"
    passed=$((passed + 1))
else
    echo "not laid out as .clang-format says (clang-format -i lays them out):"
    printf '  %s\n' "${unformatted[@]}"
    failed=$((failed + 1))
fi

echo "== Normal build: in-process tests and end-to-end scenarios"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMOJI_WERROR=ON >/dev/null
cmake --build build -j"$jobs"
# The benchmarks are built, so that they keep building, but run only by scripts/bench.sh.
cmake --build build --target benchmarks -j"$jobs"
cd build
count_ctest --output-on-failure -j"$jobs" "$@"
cd "$root"

echo "== Sanitizer build: the same tests under AddressSanitizer, LeakSanitizer and UBSan"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DMOJI_SANITIZE=ON -DMOJI_WERROR=ON -DCMAKE_CXX_COMPILER=g++ >/dev/null
cmake --build build-asan -j"$jobs"
# Chromium inside QtWebEngine (not instrumented) deletes some objects through a base pointer of
# another size, so the new/delete size check is off. A test makes a surface too large to
# allocate on purpose; malloc must then return null as it does without ASan.
asan="new_delete_type_mismatch=0:allocator_may_return_null=1"
ubsan="print_stacktrace=1:halt_on_error=1"
cd build-asan
# Leaks are checked in the in-process tests, where a report fails the test that made it.
ASAN_OPTIONS="detect_leaks=1:$asan" UBSAN_OPTIONS=$ubsan \
    LSAN_OPTIONS="suppressions=$root/tests/sanitizer/lsan.supp:print_suppressions=0" \
    count_ctest --output-on-failure -j"$jobs" -L unit
# A scenario may end the program before a report would show in its checks, so the program's
# reports go to files, one per process that reported. Leaks are not checked here: on X11 Qt
# loads Mesa's GL driver and unloads it at exit, and LeakSanitizer cannot name the frames of a
# library that is gone, so those leaks cannot be told from others.
reports=$(mktemp -d)
ASAN_OPTIONS="detect_leaks=0:$asan:log_path=$reports/asan" UBSAN_OPTIONS="$ubsan:log_path=$reports/ubsan" \
    count_ctest --output-on-failure -j"$jobs" -L e2e
cd "$root"
for report in "$reports"/*; do
    [ -e "$report" ] || continue
    echo "-- sanitizer report $(basename "$report"):"
    cat "$report"
    failed=$((failed + 1))
done
rm -rf "$reports"

echo "== Fuzz build: each target for ${fuzz_seconds} s"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMOJI_FUZZ=ON -DMOJI_WERROR=ON >/dev/null
cmake --build build-fuzz -j"$jobs"
for target in templates dialog_filter; do
    work=$(mktemp -d)
    cp -r "tests/fuzz/corpus/$target" "$work/corpus"
    if build-fuzz/tests/fuzz/fuzz_$target -max_total_time="$fuzz_seconds" -timeout=10 \
        -artifact_prefix="$work/" "$work/corpus" >"$work/fuzz.log" 2>&1; then
        echo "fuzz_$target: $(grep -Eo 'Done [0-9]+ runs' "$work/fuzz.log" | tail -n 1), no crash"
        passed=$((passed + 1))
        rm -rf "$work"
    else
        tail -n 40 "$work/fuzz.log"
        echo "fuzz_$target FAILED; the input and the log are kept in $work"
        failed=$((failed + 1))
    fi
done

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
