#!/usr/bin/env bash
# Configures and builds everything into build/ (Release).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh
source scripts/build-settings.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DOXAL_PRECOMPILE_HEADERS="$precompile_headers" \
    >/dev/null
cmake --build build -j"$jobs"
