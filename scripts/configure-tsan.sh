#!/usr/bin/env bash
# Configures the thread-sanitized build in build-tsan/ (clang): the processor's thread
# test alone, with the framework modules it needs.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/build-settings.sh

CC=clang CXX=clang++ cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOXAL_TSAN=ON \
    -DOXAL_BUILD_TESTS=OFF -DOXAL_BUILD_BENCHMARKS=OFF >/dev/null
