#!/usr/bin/env bash
# Builds the program and starts it on a demo database, which is created on the first run.
# The demo's program folder is build/demo (data/pk_base.mdb, system.mdw and the documents the program
# writes), apart from the executables in build/bin.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/tools/setup.sh" "$root/build" RelWithDebInfo
bin="$root/build/bin"
demo="$root/build/demo"
if [[ ! -f "$demo/data/pk_base.mdb" ]]; then
    # The demo account: user "demo", password "demo", stored in the demo installation's settings.
    printf 'demo\n' | "$bin/kerlan-initdb" "$demo" --applicants 500 --seed 1 --user demo --save-settings
fi
echo "Program folder: $demo"
echo "The documents the program writes are saved in $demo, named by what they hold."
echo "To stop the program: close its window (menu Файл > Выход), or press Ctrl+C here."
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
    echo "No display found: starting the program on a virtual screen (xvfb-run)." >&2
    exec xvfb-run -a "$bin/kerlan" --folder "$demo" "$@"
fi
exec "$bin/kerlan" --folder "$demo" "$@"
