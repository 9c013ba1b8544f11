#!/usr/bin/env bash
# The browser build: WebAssembly + WebGL2 into build-web/site/.
#   bash scripts/web.sh           set up (Debian packages), build Bullet once, build the site
#   bash scripts/web.sh --serve   the same, then serve the site on http://localhost:8080/
#   bash scripts/web.sh --test    the same, then the Node, headless-Chromium and Firefox (Xvfb) tests
#   bash scripts/web.sh --bench   the same, then frames as a phone sees them (EXC_PREVIOUS_SITE=DIR:
#                                 beside another build's site folder), a first visit over a slow link
#                                 and Lighthouse in headless Chromium
# Bullet's build and the node packages stay in build-web/ between runs.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=${WEB_BUILD_DIR:-$root/build-web}
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-6}
mode=build
for a in "$@"; do
  case "$a" in
    --serve) mode=serve ;;
    --test) mode=test ;;
    --bench) mode=bench ;;
    *) echo "web.sh: unknown option $a (use --serve, --test or --bench)" >&2; exit 2 ;;
  esac
done

bash scripts/setup.sh --web
# Debian's emscripten needs Debian's shared Node.js modules (acorn) for its optimiser.
export NODE_PATH=/usr/share/nodejs
mkdir -p "$out"

# Bullet from Debian's source package, built once per version into $out/prefix.
prefix=$out/prefix
bullet_version=$(apt-cache showsrc bullet | sed -n 's/^Version: //p' | head -n1)
if [ ! -f "$prefix/.bullet-$bullet_version" ]; then
  rm -rf "$out/bullet-src" "$prefix"
  mkdir -p "$out/bullet-src" "$prefix/include"
  (cd "$out/bullet-src" && apt-get source -qq --only-source bullet >/dev/null 2>&1)
  src=$(find "$out/bullet-src" -mindepth 1 -maxdepth 1 -type d -name 'bullet*' | head -n1)
  emcmake cmake -S "$src" -B "$out/bullet-build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_CXX_FLAGS="-Os" -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DBUILD_SHARED_LIBS=OFF -DBUILD_EXTRAS=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF \
    -DBUILD_BULLET2_DEMOS=OFF -DBUILD_UNIT_TESTS=OFF -DBUILD_BULLET3=OFF -DBUILD_PYBULLET=OFF \
    -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF -DUSE_DOUBLE_PRECISION=OFF -DINSTALL_LIBS=ON >/dev/null
  cmake --build "$out/bullet-build" -j "$jobs" --target LinearMath BulletCollision BulletDynamics
  mkdir -p "$prefix/lib" "$prefix/include/bullet"
  find "$out/bullet-build" -name '*.a' -exec cp {} "$prefix/lib/" \;
  (cd "$src/src" && find . -name '*.h' -exec cp --parents {} "$prefix/include/bullet/" \;)
  # Header-only libraries the game uses, copied so em++ never sees /usr/include.
  cp -r /usr/include/nlohmann /usr/include/glm /usr/include/stb "$prefix/include/"
  rm -rf "$out/bullet-src" "$out/bullet-build"
  touch "$prefix/.bullet-$bullet_version"
fi

# The game.
emcmake cmake -S . -B "$out/game" -G Ninja -DCMAKE_BUILD_TYPE=Release -DEXC_WERROR=ON \
  -DEXC_BENCH=OFF -DEXC_WEB_PREFIX="$prefix" >/dev/null
cmake --build "$out/game" -j "$jobs"

# The site: the page, the program, the manifest, icons and the offline cache's worker.
site=$out/site
rm -rf "$site"
mkdir -p "$site" "$out/icons"
if [ ! -f "$out/icons/icon-512.png" ] || [ web/icons.py -nt "$out/icons/icon-512.png" ]; then
  python3 web/icons.py "$out/icons"
fi
# The manifest's screenshot: level 5 in a window, by the native build when there is one.
native=${NATIVE_BUILD_DIR:-$root/build}/excavator
if [ ! -f "$out/icons/screenshot-wide.png" ] && [ -x "$native" ]; then
  EXCAVATOR=$native bash scripts/screenshot.sh 5 4.5 "$out/icons/screenshot-wide.png" >/dev/null ||
    echo "web: no screenshot for the manifest (the native build could not draw one)" >&2
fi
cp "$out/game/excavator.js" "$out/game/excavator.wasm" "$out/game/excavator.data" \
  web/index.html web/page.js web/manifest.webmanifest web/sw.js "$out"/icons/*.png "$site/"
# Hashed names, the page's build record and preload hints, the worker's file list,
# and .br / .gz copies of every file.
node web/pack.js "$site"

case "$mode" in
  serve)
    exec node web/serve.js "$site" 8080
    ;;
  test | bench)
    # playwright-core and puppeteer-core only, pinned by the lock file; neither downloads a browser.
    npm_dir=$out/npm
    mkdir -p "$npm_dir"
    if ! cmp -s web/test/package-lock.json "$npm_dir/package-lock.json" || [ ! -d "$npm_dir/node_modules/playwright-core" ] ||
      [ ! -d "$npm_dir/node_modules/puppeteer-core" ]; then
      cp web/test/package.json web/test/package-lock.json "$npm_dir/"
      (cd "$npm_dir" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 PUPPETEER_SKIP_DOWNLOAD=1 npm ci --ignore-scripts --no-audit --no-fund --loglevel=error)
    fi
    export EXC_SITE=$site EXC_CHROMIUM=$(command -v chromium) NODE_PATH=$npm_dir/node_modules
    if [ "$mode" = bench ]; then
      # Lighthouse 12.2.3, pinned by its own lock file, only for the benchmarks.
      lh_dir=$out/lighthouse
      mkdir -p "$lh_dir"
      if ! cmp -s bench/lighthouse/package-lock.json "$lh_dir/package-lock.json" || [ ! -d "$lh_dir/node_modules/lighthouse" ]; then
        cp bench/lighthouse/package.json bench/lighthouse/package-lock.json "$lh_dir/"
        (cd "$lh_dir" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error)
      fi
      node bench/web_frames.js
      CHROME_PATH=$EXC_CHROMIUM LIGHTHOUSE=$lh_dir exec node bench/web_first_visit.js
    fi
    if [ ! -x "$native" ]; then
      echo "web.sh --test compares with the native build: build it first (bash scripts/build.sh)" >&2
      exit 1
    fi
    # Firefox draws WebGL only in a window: the suite runs under Xvfb (Chromium stays headless).
    EXC_NATIVE=$native EXC_GAME=$out/game EXC_FIREFOX=$(command -v firefox-esr) \
      xvfb-run -a -s '-screen 0 1280x720x24' node --test web/test/*.test.js
    ;;
esac
