#!/usr/bin/env bash
# Fuzzes the scene loader, --check and the level-file reader with libFuzzer (clang 14, ASan + UBSan).
#   bash scripts/fuzz.sh [SECONDS] [JOBS]     (default 60 seconds, 1 job)
# Seeds are the game's own scenes and level files (assets/scenes, assets/levels, read as they are now) and
# tests/fuzz/corpus (committed: inputs that once crashed or hung); what the fuzzer finds on the way goes to build-fuzz/corpus. A crash
# leaves its input as build-fuzz/crash-* and fails the run. The timeout is wide
# because a scene that reaches the loader's object limit takes seconds under ASan.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
jobs=${2:-1}
dir=build-fuzz
CXX=clang++-14 cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DEXC_SANITIZE=ON -DEXC_FUZZ=ON -DEXC_BENCH=OFF -DEXC_WINDOW=OFF -DEXC_WERROR=ON >/dev/null
cmake --build "$dir" --target scene_fuzz
mkdir -p "$dir/corpus"
cd "$dir"
parallel=()
if [ "$jobs" -gt 1 ]; then parallel=(-fork="$jobs"); fi
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ./scene_fuzz -max_total_time="$seconds" "${parallel[@]}" -timeout=25 -rss_limit_mb=2048 \
  -max_len=65536 -print_final_stats=1 corpus ../assets/scenes ../assets/levels ../tests/fuzz/corpus
