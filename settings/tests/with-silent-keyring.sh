#!/usr/bin/env bash
# Runs a command inside a private D-Bus session whose Secret Service never answers, as a desktop's
# keyring waiting on its own password window does: the bus starts a "keyring" that never takes its
# name, and holds every call to it. In a temporary home, so that nothing reaches the user's own.
# Usage: with-silent-keyring.sh COMMAND [ARG...]
set -euo pipefail
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/run" "$home/services" && chmod 700 "$home/run"
# The "keyring" lets go of the test's output at once, so that the test ends when its command does.
printf '#!/bin/sh\nexec sleep 30 </dev/null >/dev/null 2>&1\n' > "$home/never-answers" && chmod +x "$home/never-answers"
printf '[D-BUS Service]\nName=org.freedesktop.secrets\nExec=%s\n' "$home/never-answers" > "$home/services/org.freedesktop.secrets.service"
cat > "$home/session.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=$home/run</listen>
  <servicedir>$home/services</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
  <limit name="service_start_timeout">120000</limit>
</busconfig>
CONF
export HOME="$home" XDG_RUNTIME_DIR="$home/run" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share"
exec dbus-run-session --config-file="$home/session.conf" -- "$@"
