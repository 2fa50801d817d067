#!/usr/bin/env bash
# Installs the Debian 12 packages KELVOR needs to build, run and test, when
# they are missing. Sourced by scripts/run.sh and scripts/test.sh.
set -euo pipefail

KELVOR_PACKAGES=(
  build-essential cmake pkg-config git ccache
  libcairo2-dev libpng-dev zlib1g-dev libx11-dev libxtst-dev libxi-dev libfontconfig1-dev libfreetype6-dev
  libsndfile1-dev libcurl4-openssl-dev libssl-dev fonts-liberation
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool x11-utils openbox valgrind
  juce-modules-source libasound2-dev libflac-dev libvorbis-dev libogg-dev
  libxrandr-dev libxinerama-dev libxcursor-dev libxcomposite-dev libxext-dev
  dpf-plugins-vst
  # the LV2 bundle's tests: lv2ls and lv2info, and lilv's headers for the
  # test host kelvor-lv2-render
  lilv-utils liblilv-dev
  # the fuzzers (scripts/fuzz.sh): clang and its libFuzzer
  clang libclang-rt-dev
  # the Windows build (scripts/build-windows.sh): mingw-w64 with posix
  # threads, its zlib, dpkg-dev for `apt-get source` of the cross sysroot's
  # libraries, Wine for the Windows tests, and NSIS for the installer
  g++-mingw-w64-x86-64-posix libz-mingw-w64-dev dpkg-dev googletest wine wine64 nsis
  # the Linux package and tarball (scripts/package.sh): dpkg-shlibdeps (dpkg-dev),
  # lintian, xz
  lintian xz-utils
)

# Sets KELVOR_LAUNCHER to cmake's compiler launcher arguments: ccache when it
# is installed, with the repository as its base folder, so that a second clone
# or build folder reuses what an earlier build compiled (JUCE above all).
kelvor_cmake_launcher() {
  KELVOR_LAUNCHER=()
  if command -v ccache >/dev/null 2>&1; then
    export CCACHE_BASEDIR="$PWD"
    # Builds with debug information would otherwise hash the build folder's
    # absolute path, so that no other clone could reuse them.
    export CCACHE_NOHASHDIR=1
    KELVOR_LAUNCHER=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  fi
}

kelvor_install_deps() {
  local missing=()
  for p in "${KELVOR_PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    # --no-install-recommends: JUCE's recommends pull a third-party VST2 header
    # package, which KELVOR must not use (it has its own interface headers).
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
}
