#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the CTest suite of the main
# build, then the fuzz targets (clang, sanitizers) over a fixed input set.
# The editor's tests open windows: without a DISPLAY they get a private Xvfb.
# Last, the Windows build, hosted under Wine and compared with the Linux build.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/build.sh
bash scripts/with-display.sh ctest --test-dir build --output-on-failure -j"$(nproc)"

CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOXAL_FUZZ=ON \
    -DOXAL_BUILD_TESTS=OFF -DOXAL_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build build-fuzz -j"$(nproc)"
ctest --test-dir build-fuzz --output-on-failure

bash scripts/build-windows.sh
bash scripts/with-display.sh bash tools/plugin-check/check-windows.sh build build-windows \
    build-windows/plugin-check-test
