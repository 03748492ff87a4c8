#!/usr/bin/env bash
# Builds the plug-in and everything around it.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/build.sh
echo "Built: $(find build -name 'OXAL-2.vst3' -maxdepth 4 -type d | head -n 1)"
