#!/usr/bin/env bash
# Builds everything and runs the whole test suite headless, the server tests on a throwaway
# PostgreSQL cluster; ends with ctest's summary.
# Usage: tools/run-tests.sh [--sanitize] [--werror] [--release]
#   --sanitize  builds in build-sanitize/ with AddressSanitizer and UndefinedBehaviorSanitizer; any
#               report fails its test
#   --werror    compiler warnings in our own code fail the build (CI)
#   --release   builds optimised, as the package is built, in build-release-tests/ (the optimiser
#               finds warnings a debug build does not)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-tests"
build_type=Debug
sanitize=OFF
werror=OFF
for arg in "$@"; do
    case "$arg" in
    --sanitize) sanitize=ON; build="$root/build-sanitize" ;;
    --werror) werror=ON ;;
    --release) build_type=Release; build="$root/build-release-tests" ;;
    *) echo "Unknown option: $arg (use --sanitize, --werror or --release)" >&2; exit 2 ;;
    esac
done
"$root/tools/setup.sh" "$build" "$build_type" -DKERLAN_SANITIZE="$sanitize" -DKERLAN_WERROR="$werror"
if [[ "$sanitize" == ON ]]; then
    # Leak reports stay off: Qt and fontconfig keep caches until exit. Everything else aborts.
    export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1:strict_string_checks=1"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
fi
export QT_QPA_PLATFORM=offscreen
# A fresh machine often has no locale set (POSIX, ASCII); the tests read documents back through
# programs that write their text in the locale's encoding, and the texts are Russian.
if [[ "$(locale charmap 2>/dev/null)" != "UTF-8" ]]; then
    export LC_ALL=C.UTF-8
fi
# The server tests run against a throwaway PostgreSQL cluster, stopped at the end whatever happens.
pg_folder="$(mktemp -d "${TMPDIR:-/tmp}/kerlan-pg.XXXXXX")"
trap '"$root/tools/pg-test-server.sh" stop "$pg_folder"' EXIT
trap 'exit 130' INT TERM
eval "$("$root/tools/pg-test-server.sh" start "$pg_folder")"
cd "$build"
ctest --output-on-failure -j"$(nproc)" --timeout 600
