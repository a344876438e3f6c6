#!/usr/bin/env bash
# Builds Qt's qtbase for 64-bit Windows (MinGW-w64) from Debian's own source package, once, into a
# cache outside the clone, and prints the prefix. Reused when the prefix for this Qt version and
# these options is complete (it holds the marker file .velmora-complete).
#
#   bash scripts/windows/build-qt.sh        # prints the prefix on the last line
#
# The cache is /var/cache/velmora when writable (root), otherwise ~/.cache/velmora; set
# VELMORA_CACHE to choose another. The source is fetched with `apt-get source qt6-base`, which
# needs a deb-src entry: one is added beside the existing Debian entry when none exists.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

if [ -n "${VELMORA_CACHE:-}" ]; then
  cache="$VELMORA_CACHE"
elif [ -w /var/cache ] || [ -w /var/cache/velmora ]; then
  cache=/var/cache/velmora
else
  cache="${XDG_CACHE_HOME:-$HOME/.cache}/velmora"
fi
mkdir -p "$cache"

# The host's Qt decides the version: its moc, rcc and uic serve the cross build.
qt_version="$(dpkg-query -W -f='${Version}' qt6-base-dev | sed -e 's/^[0-9]*://' -e 's/[+~-].*//')"

# Everything below shapes the build; a change of it is a new cache entry.
options=(
  -DCMAKE_BUILD_TYPE=Release
  -DBUILD_SHARED_LIBS=ON
  -DQT_BUILD_EXAMPLES=OFF
  -DQT_BUILD_TESTS=OFF
  -DFEATURE_sql=OFF
  -DFEATURE_dbus=OFF
  # Debian's source lacks the Wacom tablet headers.
  -DFEATURE_tabletevent=OFF
  # Nothing of the build machine's graphics stack belongs in a Windows Qt.
  -DFEATURE_vulkan=OFF
  # Smaller libraries, and quicker to compile than -O3.
  -DFEATURE_optimize_size=ON
  # HTTPS through Windows' own TLS (Schannel); no OpenSSL for Windows here.
  -DFEATURE_openssl=OFF
)
key="$(printf '%s\n' "${options[@]}" "$(cat "$root/cmake/mingw-w64-x86_64.cmake")" | sha256sum | cut -c1-12)"
prefix="$cache/qt-$qt_version-mingw64-$key"

if [ -f "$prefix/.velmora-complete" ]; then
  echo "Qt $qt_version for MinGW-w64: cached in $prefix" >&2
  echo "$prefix"
  exit 0
fi

# A deb-src entry for every Debian entry that has none (deb822 files and the one-line format).
if ! grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ && ! grep -qs '^deb-src' /etc/apt/sources.list; then
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    case "$f" in *velmora-deb-src.sources) continue ;; esac
    sed -n -e 's/^Types: deb$/Types: deb-src/' -e 'p' "$f"
    echo
  done | $SUDO tee /etc/apt/sources.list.d/velmora-deb-src.sources >/dev/null
  if [ -f /etc/apt/sources.list ]; then
    grep -E '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' |
      $SUDO tee /etc/apt/sources.list.d/velmora-deb-src.list >/dev/null || true
  fi
  $SUDO apt-get update -q
fi

work="$cache/work-qt-$qt_version-$key"
# A build that was interrupted goes on where it stopped: the work folder is named after the same
# key as the prefix, so a configured build in it was configured with these very options.
if [ -f "$work/build/build.ninja" ] && [ -f "$work/.configured" ]; then
  echo "== Qt $qt_version for MinGW-w64: resuming the build in $work" >&2
else
  rm -rf "$work"
  mkdir -p "$work"
  cd "$work"
  echo "== Qt $qt_version for MinGW-w64: fetching Debian's source" >&2
  apt-get source -q "qt6-base=$(dpkg-query -W -f='${Version}' qt6-base-dev)" >&2
  src="$(find "$work" -maxdepth 1 -type d -name 'qt6-base-*' | head -n 1)"
  [ -n "$src" ] || { echo "apt-get source gave no qt6-base folder" >&2; exit 1; }

  echo "== Qt $qt_version for MinGW-w64: configuring into $prefix" >&2
  cmake -S "$src" -B "$work/build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    "${options[@]}" >"$work/configure.log" 2>&1 || { tail -n 60 "$work/configure.log" >&2; exit 1; }
  touch "$work/.configured"
fi

echo "== Qt $qt_version for MinGW-w64: building (about 1,400 steps)" >&2
cmake --build "$work/build" -j "${VELMORA_JOBS:-$(nproc)}" >"$work/build.log" 2>&1 ||
  { tail -n 60 "$work/build.log" >&2; exit 1; }
cmake --install "$work/build" >"$work/install.log" 2>&1 || { tail -n 40 "$work/install.log" >&2; exit 1; }
touch "$prefix/.velmora-complete"
cd "$cache"
rm -rf "$work"
echo "$prefix"
