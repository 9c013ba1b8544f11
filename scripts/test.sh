#!/usr/bin/env bash
# Sets up a fresh machine, builds, and runs every test (unit, scene check, autoplay, window),
# then the browser build's tests (the wasm under Node and in headless Chromium).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh -DEXC_WERROR=ON
# Each test keeps its data in a fresh folder of its own and removes it: a run in an empty
# TMPDIR leaves it empty, so runs at once never share a folder and none leaves litter.
tmp=$(mktemp -d)
TMPDIR=$tmp ctest --test-dir build --output-on-failure -j4
if [ -n "$(ls -A "$tmp")" ]; then
  echo "test.sh: the tests left these in TMPDIR:" >&2
  ls -A "$tmp" >&2
  exit 1
fi
rmdir "$tmp"
bash scripts/web.sh --test
