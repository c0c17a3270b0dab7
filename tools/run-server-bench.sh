#!/usr/bin/env bash
# Runs the server benchmarks (build/bin/server_bench, build/bin/desks_bench) against a throwaway
# PostgreSQL cluster, stopped at the end. Usage: tools/run-server-bench.sh [BUILD_DIR]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build}"
pg_folder="$(mktemp -d "${TMPDIR:-/tmp}/kerlan-pg.XXXXXX")"
trap '"$root/tools/pg-test-server.sh" stop "$pg_folder"' EXIT
trap 'exit 130' INT TERM
# A durable cluster (fsync on), as a committee runs: a commit costs what it costs there.
eval "$(KERLAN_TEST_PG_DURABLE=1 "$root/tools/pg-test-server.sh" start "$pg_folder")"
# Each benchmark runs whatever the other's outcome, and the script fails if either did.
status=0
"$build/bin/server_bench" || status=$?
"$build/bin/desks_bench" || status=$?
# Each benchmark drops the registers and roles it made; one left behind is a fault of its own.
left="$(/usr/lib/postgresql/15/bin/psql "$KERLAN_TEST_PG" -Atc \
    "SELECT datname FROM pg_database WHERE datname LIKE 'kerlan\_test\_%'
     UNION ALL SELECT rolname FROM pg_roles WHERE rolname LIKE 'kerlan\_test\_%' AND rolname <> current_user")"
if [[ -n "$left" ]]; then
    echo "left behind on the server:" $left >&2
    status=1
fi
exit "$status"
