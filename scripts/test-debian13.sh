#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Debian 13 ("trixie") leg of the tests, for a machine of another release: a fresh
# Debian 13 minbase root (made once with debootstrap from Debian's archive and kept in a
# cache folder outside the tree, then copied for each run), the checkout copied into it, and
# there what a user of Debian 13 runs: scripts/test.sh ci package wayland kernel, the same
# legs as on the host (each installs its parts of scripts/packages.txt): the ci build and
# every test, the release build's install tree and Debian package with Debian 13's
# appstreamcli and lintian, the Wayland leg on the ci build (Qt 6.8), and the kernel leg on
# Debian 13's kernel.
#
# Runs as root (debootstrap, mount, chroot). /proc, /sys and /dev are mounted into the root
# and always unmounted again, however the run ends. Prints how long each step took (the legs
# inside the root as scripts/test.sh prints them). Exits non-zero when a leg failed.
#
# Environment: ORVANT_DEBIAN13_CACHE (where the minbase root and the downloaded packages are
# kept; default ~/.cache/orvant-panel), ORVANT_JOBS (parallel jobs).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

usage() {
    cat <<USAGE
Usage: scripts/test-debian13.sh

Builds and tests the panel in a fresh Debian 13 root (see the head of this script).
USAGE
}

step_started=$SECONDS
step_done() {
    echo "test-debian13.sh: $1 in $((SECONDS - step_started)) s"
    step_started=$SECONDS
}

case "${1:-}" in
"") ;;
-h | --help)
    usage
    exit 0
    ;;
*)
    echo "test-debian13.sh: unknown argument '$1'" >&2
    usage >&2
    exit 2
    ;;
esac

if [ "$(id -u)" -ne 0 ]; then
    echo "test-debian13.sh: needs root (debootstrap, mount and chroot)" >&2
    exit 1
fi

cache="${ORVANT_DEBIAN13_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/orvant-panel}"
mirror=http://deb.debian.org/debian
base="$cache/debian13-minbase"
base_stamp="$base/.orvant-minbase"
base_wanted="trixie minbase $mirror"
run="$cache/debian13-run"
archives="$cache/debian13-apt-archives"

# The minbase root, made once. A root whose stamp is missing or names something else (an
# interrupted debootstrap, another mirror) is made again.
if [ -f "$base_stamp" ] && [ "$(cat "$base_stamp")" = "$base_wanted" ] &&
    [ -x "$base/usr/bin/apt-get" ]; then
    echo "test-debian13.sh: using the minbase root in $base"
else
    rm -rf "$base" "$base.tmp"
    mkdir -p "$cache"
    debootstrap --variant=minbase trixie "$base.tmp" "$mirror"
    echo "$base_wanted" >"$base.tmp/.orvant-minbase"
    mv "$base.tmp" "$base"
fi
step_done "minbase root"

# A fresh copy of it for this run, with the checkout as a fresh clone has it (no build/).
# Never removes through a mount that is still there (the host's /dev, /sys).
remove_run() {
    if grep -q " $run/" /proc/self/mounts; then
        echo "test-debian13.sh: $run is still mounted on; left in place" >&2
        return 1
    fi
    rm -rf --one-file-system "$run"
}
mounted=()
cleanup() {
    local index
    for ((index = ${#mounted[@]} - 1; index >= 0; index--)); do
        umount -R "${mounted[index]}" 2>/dev/null || umount -R -l "${mounted[index]}" || true
    done
    remove_run || true
}
trap cleanup EXIT
# Ended by a signal, the script still takes the way out through cleanup.
trap 'exit 130' INT TERM HUP
# mount_into <folder in the root> <mount's arguments before the target>
mount_into() {
    local target="$run$1"
    shift
    mkdir -p "$target"
    mount "$@" "$target"
    mounted+=("$target")
}

remove_run
cp -a "$base" "$run"
cp /etc/resolv.conf "$run/etc/resolv.conf"
inside=/src/orvant-panel
mkdir -p "$run$inside"
tar -C "$root" --exclude=./build --exclude=./.git --exclude=./.cache -c . | tar -C "$run$inside" -x
step_done "fresh root and checkout"

mount_into /proc -t proc proc
mount_into /sys --rbind /sys
mount --make-rslave "$run/sys"
mount_into /dev --rbind /dev
mount --make-rslave "$run/dev"
# The downloaded packages are kept between runs.
mkdir -p "$archives/partial"
mount_into /var/cache/apt/archives --bind "$archives"

# Inside the root, as its user runs them: the legs of scripts/test.sh that a Debian 13 user
# runs (the Windows leg is the host's), each with its own packages, its time and its check for
# tests not run. A bare environment, as a fresh login of root has it: no locale set.
chroot "$run" /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    HOME=/root TERM="${TERM:-dumb}" ${ORVANT_JOBS:+ORVANT_JOBS="$ORVANT_JOBS"} \
    /bin/bash "$inside/scripts/test.sh" ci package wayland kernel
step_done "the legs inside the root"
