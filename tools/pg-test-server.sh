#!/usr/bin/env bash
# A throwaway PostgreSQL 15 cluster for the server tests: a temporary data folder, a Unix socket in
# that folder and no TCP port. Password logins only; the administrator's random password lives in
# an owner-only password file that libpq reads (PGPASSFILE), never on a command line.
#
#   tools/pg-test-server.sh start FOLDER   prints the "export ..." lines the tests need
#   tools/pg-test-server.sh stop FOLDER    stops the server and removes FOLDER
set -euo pipefail
bin=/usr/lib/postgresql/15/bin
cmd="${1:?start or stop}"
dir="$(realpath -m "${2:?folder}")"
admin=kerlan_test_admin

# The server refuses to run as root, so as root it runs as the postgres user, from / because
# postgres may not enter the caller's folder (a checkout under /root).
as_server() {
    if [[ $(id -u) -eq 0 ]]; then
        (cd / && runuser -u postgres -- "$@")
    else
        "$@"
    fi
}

case "$cmd" in
start)
    [[ -x "$bin/initdb" ]] || { echo "PostgreSQL 15 is not installed ($bin/initdb missing)" >&2; exit 1; }
    mkdir -p "$dir/socket"
    password="$(head -c 24 /dev/urandom | base64 | tr -d '/+=')"
    (umask 077; printf '%s\n' "$password" > "$dir/pwfile"; printf '*:*:*:%s:%s\n' "$admin" "$password" > "$dir/pgpass")
    if [[ $(id -u) -eq 0 ]]; then
        chown postgres "$dir" "$dir/socket" "$dir/pwfile"
    fi
    as_server "$bin/initdb" -D "$dir/data" -U "$admin" --pwfile="$dir/pwfile" --auth=scram-sha-256 \
        --encoding=UTF8 --locale=C.UTF-8 --no-sync >"$dir/initdb.log" 2>&1 ||
        { cat "$dir/initdb.log" >&2; exit 1; }
    rm -f "$dir/pwfile"
    # The server speaks Russian where the machine has the locale, so any reading of its words
    # instead of its SQLSTATEs fails a test.
    messages=""
    if locale -a 2>/dev/null | grep -qix 'ru_RU.utf8'; then
        messages="-c lc_messages=ru_RU.UTF-8"
    fi
    # Durability is of no use to a throwaway test cluster; speed is. A benchmark's cluster is
    # durable (KERLAN_TEST_PG_DURABLE=1), as a committee's is.
    speed="-c fsync=off -c synchronous_commit=off -c full_page_writes=off"
    if [[ "${KERLAN_TEST_PG_DURABLE:-0}" == 1 ]]; then
        speed=""
    fi
    as_server "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 start \
        -o "-c listen_addresses='' -c unix_socket_directories='$dir/socket' -c port=5432 $speed \
            -c max_connections=300 $messages" >/dev/null ||
        { cat "$dir/server.log" >&2; exit 1; }
    echo "export KERLAN_TEST_PG='host=$dir/socket port=5432 user=$admin dbname=postgres'"
    echo "export PGPASSFILE='$dir/pgpass'"
    ;;
stop)
    if [[ -d "$dir/data" ]]; then
        as_server "$bin/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
    fi
    rm -rf "$dir"
    ;;
*)
    echo "usage: $0 start|stop FOLDER" >&2
    exit 2
    ;;
esac
