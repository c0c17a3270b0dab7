#!/usr/bin/env bash
# Builds the Debian package build-package/kerlan_<version>_<arch>.deb (release build, no tests).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-package"
"$root/tools/setup.sh" "$build" Release -DKERLAN_BUILD_TESTS=OFF -DKERLAN_BUILD_BENCHMARKS=OFF
(cd "$build" && cpack -G DEB)
ls "$build"/kerlan_*.deb
