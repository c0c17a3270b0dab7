#!/usr/bin/env bash
# Builds everything and runs the whole test suite headless, the server tests on a throwaway
# PostgreSQL cluster; ends with ctest's summary.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/tools/setup.sh" "$root/build-tests" Debug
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
cd "$root/build-tests"
ctest --output-on-failure -j"$(nproc)" --timeout 600
