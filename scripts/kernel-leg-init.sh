#!/bin/busybox sh
# shellcheck shell=ash
# SPDX-License-Identifier: MIT
# shellcheck disable=SC2154 # results, build, the test programs and test_functions come from /leg.conf
# The init of the kernel leg's guest (scripts/test-kernel.sh puts it into the initramfs): loads
# the modules, mounts the host's root (read-only) and the results share over virtio-9p, and
# runs the kernel leg's tests chrooted into the host's root, with the host's libraries and
# build. No udev: devtmpfs makes the device nodes and sysfs is all libusb needs. Writes the
# tests' exit status to the results share and powers the guest off.
set -euo pipefail
/bin/busybox mkdir -p /usr/bin /usr/sbin /sbin /proc /sys /dev /host
/bin/busybox --install -s
export PATH=/bin:/sbin:/usr/bin:/usr/sbin
mount -t proc proc /proc
mount -t sysfs sysfs /sys
mount -t devtmpfs devtmpfs /dev
# What scripts/test-kernel.sh wrote for this run: results, build, qemu_test, gadget_test,
# test_functions.
# shellcheck source=/dev/null
. /leg.conf

fail() {
    echo "kernel leg: guest: $*"
    poweroff -f
}

while read -r module options; do
    # shellcheck disable=SC2086 # the options are words of their own
    insmod "/modules/$module" $options || fail "cannot load $module"
done </modules/order

options=trans=virtio,version=9p2000.L,msize=512000
# The host's root does not change while the tests run: the guest may cache what it read.
mount -t 9p -o "$options,ro,cache=mmap" hostroot /host || fail "cannot mount the host's root"
# shellcheck disable=SC2154 # from /leg.conf
mount -t 9p -o "$options" results "/host$results" || fail "cannot mount the results share"
mount -t proc proc /host/proc
mount -t sysfs sysfs /host/sys
mount -t devtmpfs devtmpfs /host/dev
mkdir -p /host/dev/pts /host/dev/shm 2>/dev/null || true
mount -t devpts devpts /host/dev/pts
mount -t tmpfs tmpfs /host/dev/shm
mount -t tmpfs tmpfs /host/tmp
mount -t tmpfs tmpfs /host/run

# The chip enumerates on the xHCI bus while the modules load; give it a moment to appear.
waited=0
while [ ! -e /dev/ttyUSB0 ] && [ "$waited" -lt 100 ]; do
    sleep 0.1
    waited=$((waited + 1))
done

echo "kernel leg: guest: $(uname -r) up after $(cut -d' ' -f1 /proc/uptime) s"
status=0
mkdir -m 700 /host/tmp/runtime-root
in_host() {
    chroot /host /usr/bin/env -i PATH=/usr/bin:/bin HOME=/tmp XDG_RUNTIME_DIR=/tmp/runtime-root \
        QT_QPA_PLATFORM=offscreen LANG=C.UTF-8 \
        ORVANT_KERNEL_LEG_RESULTS="$results" ORVANT_KERNEL_LEG_BUILD="$build" "$@"
}
# QEMU's chip first, then the gadget's; each program runs those of the functions asked for
# that it has (all without a list).
for program in "$qemu_test" "$gadget_test"; do
    chosen=""
    if [ -n "$test_functions" ]; then
        known="$(in_host "$program" -functions)"
        for function in $test_functions; do
            if echo "$known" | grep -qx "$function()"; then
                chosen="$chosen $function"
            fi
        done
        [ -n "$chosen" ] || continue
    fi
    # shellcheck disable=SC2086 # one word a function
    in_host "$program" -v1 $chosen || status=$?
done
echo "$status" >"/host$results/status"
sync
echo "kernel leg: guest: tests done after $(cut -d' ' -f1 /proc/uptime) s, exit status $status"
poweroff -f
