#!/usr/bin/env bash
# Builds the Debian package build-package/kerlan_<version>_<arch>.deb (release build with Debian's
# hardening flags, no tests).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-package"
"$root/tools/setup.sh" "$build" Release -DKERLAN_BUILD_TESTS=OFF -DKERLAN_BUILD_BENCHMARKS=OFF \
    -DKERLAN_DEBIAN_HARDENING=ON
(cd "$build" && cpack -G DEB)
deb=$(ls "$build"/kerlan_*.deb)
# The programs carry Debian's hardening: lintian names no feature missing.
if command -v lintian >/dev/null; then
    if lintian -I --pedantic "$deb" 2>/dev/null | grep ': hardening-'; then
        echo "The package lacks hardening (above)." >&2
        exit 1
    fi
fi
echo "$deb"
