#!/usr/bin/env bash
# The browser build: WebAssembly + WebGL2 into build-web/site/.
#   bash scripts/web.sh           set up (Debian packages), build Bullet once, build the site
#   bash scripts/web.sh --serve   the same, then serve the site on http://localhost:8080/
#   bash scripts/web.sh --test    the same, then the Node and headless-Chromium tests
#   bash scripts/web.sh --bench   the same, then first frame and frame rate in headless Chromium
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
cp "$out/game/excavator.js" "$out/game/excavator.wasm" "$out/game/excavator.data" \
  web/index.html web/page.js web/manifest.webmanifest "$out"/icons/icon-*.png "$site/"
files=$(cd "$site" && ls | sort)
build_hash=$(cd "$site" && cat $files | sha256sum | cut -c1-16)
file_list=$(printf '"./"'; for f in $files; do printf ', "%s"' "$f"; done)
sed -e "s/@BUILD@/$build_hash/" -e "s|@FILES@|[$file_list]|" web/sw.js > "$site/sw.js"

raw=0; packed=0
for f in excavator.js excavator.wasm excavator.data index.html page.js; do
  raw=$((raw + $(stat -c %s "$site/$f")))
  packed=$((packed + $(gzip -9c "$site/$f" | wc -c)))
done
echo "web: built $site (build $build_hash): download $((raw / 1024)) KB, $((packed / 1024)) KB gzipped"

case "$mode" in
  serve)
    echo "web: open http://localhost:8080/ (Ctrl+C stops)"
    exec python3 -m http.server 8080 --bind 127.0.0.1 --directory "$site"
    ;;
  test | bench)
    # playwright-core only, pinned by the lock file; it never downloads a browser.
    npm_dir=$out/npm
    mkdir -p "$npm_dir"
    if ! cmp -s web/test/package-lock.json "$npm_dir/package-lock.json" || [ ! -d "$npm_dir/node_modules/playwright-core" ]; then
      cp web/test/package.json web/test/package-lock.json "$npm_dir/"
      (cd "$npm_dir" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --ignore-scripts --no-audit --no-fund --loglevel=error)
    fi
    export EXC_SITE=$site EXC_CHROMIUM=$(command -v chromium) NODE_PATH=$npm_dir/node_modules
    if [ "$mode" = bench ]; then
      exec node bench/web_frames.js
    fi
    native=${NATIVE_BUILD_DIR:-$root/build}/excavator
    if [ ! -x "$native" ]; then
      echo "web.sh --test compares with the native build: build it first (bash scripts/build.sh)" >&2
      exit 1
    fi
    EXC_NATIVE=$native node --test web/test/*.test.js
    ;;
esac
