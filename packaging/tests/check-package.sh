#!/usr/bin/env bash
# Installs the build into a temporary root, builds the Debian package from it, unpacks it and checks
# what a fresh Debian 12 would get: the files, the desktop entry, the manual pages, the runtime
# dependencies, programs that run from the unpacked tree, and lintian without errors.
# Usage: check-package.sh BUILD_DIR
set -euo pipefail
build="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

DESTDIR="$work/root" cmake --install "$build" --prefix /usr >/dev/null
echo "Installed into a temporary root:"
(cd "$work/root" && find . -type f | sort)
expected=(
    usr/bin/kerlan usr/bin/kerlan-regions usr/bin/kerlan-initdb
    usr/share/applications/kerlan.desktop usr/share/icons/hicolor/scalable/apps/kerlan.svg
    usr/share/man/man1/kerlan.1.gz usr/share/man/man1/kerlan-regions.1.gz usr/share/man/man1/kerlan-initdb.1.gz
    usr/share/doc/kerlan/copyright usr/share/doc/kerlan/changelog.gz
)
for f in "${expected[@]}"; do
    [[ -f "$work/root/$f" ]] || fail "$f is not installed"
done
# Nothing of the build's tests, benchmarks or data is installed.
extra=$(cd "$work/root" && find . -type f | grep -Ev '^\./usr/(bin/kerlan(-[a-z]+)?|share/(applications|icons|man|doc)/)' || true)
[[ -z "$extra" ]] || fail "files that do not belong to the package: $extra"

desktop-file-validate "$work/root/usr/share/applications/kerlan.desktop" || fail "desktop entry"
for page in "$work"/root/usr/share/man/man1/*.1.gz; do
    warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null || true)
    [[ -z "$warnings" ]] || fail "manual page $(basename "$page"): $warnings"
done

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/package" >/dev/null
deb=$(ls "$work"/package/kerlan_*.deb)
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for lib in libqt6widgets6 libsqlite3-0 libsodium23 qt6-qpa-plugins fonts-dejavu-core; do
    [[ "$depends" == *"$lib"* ]] || fail "the package does not depend on $lib"
done
# The copyright file gives the terms of every library the programs use (the C and C++ runtimes
# aside).
for lib in $(echo "$depends" | tr ',' '\n' | sed -E 's/^ *([^ ]+).*/\1/' | grep '^lib'); do
    case "$lib" in libc6 | libgcc-s1 | libstdc++6) continue ;; esac
    grep -qwF "$lib" "$work/root/usr/share/doc/kerlan/copyright" || fail "the copyright file does not name $lib"
done
dpkg -x "$deb" "$work/unpacked"
"$work/unpacked/usr/bin/kerlan" --version | grep -q '^kerlan ' || fail "the packaged kerlan does not run"
"$work/unpacked/usr/bin/kerlan-regions" --version | grep -q '^kerlan-regions ' || fail "the packaged kerlan-regions does not run"
printf 'pw\n' | HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" \
    "$work/unpacked/usr/bin/kerlan-initdb" "$work/folder" --user clerk --applicants 3 2>/dev/null ||
    fail "the packaged kerlan-initdb does not make a program folder"
[[ -f "$work/folder/data/pk_base.mdb" ]] || fail "no database from the packaged kerlan-initdb"

status=0
# Lintian cannot make its scratch folders under a path holding letters outside ASCII, and the
# machine's TMPDIR may hold them: it works in a folder of the build tree instead.
lint="$build/package-check"
rm -rf "$lint" && mkdir -p "$lint"
trap 'rm -rf "$work" "$lint"' EXIT
cp "$deb" "$lint/"
report=$(TMPDIR="$lint" lintian --fail-on error "$lint/$(basename "$deb")" 2>&1) || status=$?
echo "$report" | grep -v '^running with root' || true
((status == 0)) || fail "lintian reports errors"
echo "Package $(basename "$deb") checked."
