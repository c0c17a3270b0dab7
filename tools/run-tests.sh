#!/usr/bin/env bash
# Builds everything and runs the whole test suite headless; ends with ctest's summary.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/tools/setup.sh" "$root/build-tests" Debug
export QT_QPA_PLATFORM=offscreen
cd "$root/build-tests"
ctest --output-on-failure -j"$(nproc)" --timeout 600
