#!/usr/bin/env bash
# Sets up a fresh machine, builds, and runs every test (unit, scene check, autoplay, window),
# then the browser build's tests (the wasm under Node and in headless Chromium).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh -DEXC_WERROR=ON
ctest --test-dir build --output-on-failure -j2
bash scripts/web.sh --test
