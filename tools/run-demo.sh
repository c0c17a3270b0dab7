#!/usr/bin/env bash
# Builds the program and starts it on a demo database, which is created on the first run.
# The program folder is build/bin: data/pk_base.mdb and system.mdw live beside the executable.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/tools/setup.sh" "$root/build" RelWithDebInfo
bin="$root/build/bin"
if [[ ! -f "$bin/data/pk_base.mdb" ]]; then
    # The demo account: user "demo", password "demo", stored in the program's settings.
    printf 'demo\n' | "$bin/kerlan-initdb" "$bin" --applicants 500 --seed 1 --user demo --save-settings
fi
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
    echo "No display found: starting the program on a virtual screen (xvfb-run)." >&2
    exec xvfb-run -a "$bin/kerlan" "$@"
fi
exec "$bin/kerlan" "$@"
