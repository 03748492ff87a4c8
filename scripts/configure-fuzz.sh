#!/usr/bin/env bash
# Configures the fuzz build in build-fuzz/ (clang, sanitizers). scripts/test.sh and
# scripts/fuzz.sh share it, so switching between them never rebuilds the sanitized
# framework.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/build-settings.sh

CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOXAL_FUZZ=ON \
    -DOXAL_BUILD_TESTS=OFF -DOXAL_BUILD_BENCHMARKS=OFF >/dev/null
