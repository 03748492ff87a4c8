#!/usr/bin/env bash
# Builds the engine and its tests with the one-lane form of the stereo pair type (no SSE2
# intrinsics) and runs those tests: x86-64 builds otherwise never compile that form, and it
# must give the same results.
#
#   scripts/test-dsp-scalar.sh [build folder, default build-dsp-scalar]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/build-settings.sh

build="${1:-build-dsp-scalar}"

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DOXAL_DSP_ONLY=ON -DOXAL_DSP_SCALAR=ON \
    -DOXAL_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build" -j"$jobs" --target oxal_dsp_tests
ctest --test-dir "$build" --output-on-failure -j"$jobs"
