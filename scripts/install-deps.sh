#!/usr/bin/env bash
# Installs everything the project needs to build, test and run, from Debian 12's packages.
# Safe to run again: apt-get skips what is already installed.
#
#   bash scripts/install-deps.sh            # the Linux build, its tests and the demo
#   bash scripts/install-deps.sh --windows  # and the Windows build (scripts/windows.sh)
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git python3
  qt6-base-dev qt6-base-dev-tools qt6-webengine-dev qt6-webengine-dev-tools
  libqt6opengl6-dev libgl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libsqlite3-dev libssl-dev libpq-dev
  # The web service's HTTP layer: Boost.Beast on Boost.Asio (header-only), and the gzip and
  # Brotli coders of its compressed replies.
  libboost-dev zlib1g-dev libbrotli-dev
  # The service's tests use cpp-httplib's client (plain and HTTPS).
  libcpp-httplib-dev
  # HTTPS tests make their self-signed certificates with the openssl command.
  openssl
  # PostgreSQL's server: the service's tests start throw-away clusters of their own with it.
  postgresql
  xvfb xauth fonts-dejavu-core culmus
  clang-format wrk curl poppler-utils
  # The Debian packages (scripts/package.sh and their test): dpkg-shlibdeps finds their dependencies.
  dpkg-dev
  clang libclang-rt-14-dev
  # Qt's own Hebrew texts (dialog buttons, network errors), installed with the program.
  qt6-translations-l10n
  # Qt's SVG icon engine, which draws the program's icon on its windows.
  libqt6svg6
  # The package test renders the man pages as man does and checks them for warnings.
  man-db groff-base
)
if [ "${1:-}" = "--windows" ]; then
  packages+=(
    # The cross compiler with POSIX threads (std::thread, Qt), and windres for the resources.
    g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
    # Qt's source package is unpacked with dpkg-source (dpkg-dev, above).
    # The tests and the installed program run under Wine (64-bit only here).
    wine wine64
    # The installer.
    nsis
  )
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ "${#missing[@]}" -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
