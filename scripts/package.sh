#!/usr/bin/env bash
# Builds the Linux release from a clean tree into dist/:
#   dist/kelvor_<version>-1_amd64.deb             the Debian package (system-wide)
#   dist/kelvor-<version>-linux-x86_64.tar.xz     the same files for a per-user install
# A build of its own (optimised as the tested build is; the package's binaries
# are stripped) goes to build-package/ (set KELVOR_PACKAGE_BUILD_DIR
# to change it; KELVOR_DIST_DIR changes dist/). lintian checks the package.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
kelvor_install_deps

BUILD=${KELVOR_PACKAGE_BUILD_DIR:-build-package}
DIST=${KELVOR_DIST_DIR:-dist}
kelvor_cmake_launcher
cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVOR_BUILD_TESTS=OFF "${KELVOR_LAUNCHER[@]}"
cmake --build "$BUILD" -j"${KELVOR_JOBS:-$(nproc)}" --target KELVOR kelvor-render kelvor_factory_library \
  KELVOR_Adapter_VST3 KELVOR_Adapter_LV2 KELVOR_Adapter_Standalone
bash packaging/linux/assemble.sh "$BUILD" "$DIST"
rm -rf "$DIST/root"
lintian --fail-on error --info "$DIST"/kelvor_*_amd64.deb
