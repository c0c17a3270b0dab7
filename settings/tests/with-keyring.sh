#!/usr/bin/env bash
# Runs a command inside a private D-Bus session with its own, unlocked GNOME keyring (a real Secret
# Service), in a temporary home, so that nothing reaches the user's own keyring.
# Usage: with-keyring.sh COMMAND [ARG...]
set -euo pipefail
home="$(mktemp -d)"
# The keyring's sockets live in the runtime folder, and a socket's path holds at most 107 bytes:
# a short folder of its own, whatever the length of the machine's TMPDIR.
run="$(mktemp -d /tmp/kerlan-run.XXXXXX)"
trap 'rm -rf "$home" "$run"' EXIT
chmod 700 "$run"
export HOME="$home" XDG_RUNTIME_DIR="$run" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share"
exec dbus-run-session -- bash -c '
    printf "keyring-of-the-test" | gnome-keyring-daemon --foreground --unlock --components=secrets >/dev/null 2>&1 &
    daemon=$!
    # Wait until the keyring has taken its name on the bus.
    for _ in $(seq 100); do
        dbus-send --session --dest=org.freedesktop.DBus --print-reply /org/freedesktop/DBus \
            org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q "boolean true" && break
        sleep 0.1
    done
    status=0
    "$@" || status=$?
    kill "$daemon" 2>/dev/null || true
    wait "$daemon" 2>/dev/null || true
    exit $status
' with-keyring "$@"
