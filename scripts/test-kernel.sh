#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The kernel leg: runs the libftdi backend, the window and the module check against a real
# Linux kernel and its ftdi_sio driver, with two chips: a USB serial chip that QEMU emulates
# (an FT232BM, 0403:6001; tests/kernel/tst_kernelusb), and an FT232R of our own on the
# kernel's gadget side (tests/kernel/ft232rgadget.cpp on FunctionFS and dummy_hcd, inside the
# guest; tests/kernel/tst_kernelgadget), which keeps bit-bang mode and reads its pins back.
# Debian's kernel of the running release is fetched with apt-get download and unpacked, never
# installed; the guest boots it under QEMU (TCG) from an initramfs of static busybox, mounts
# the host's root read-only over virtio-9p and runs the tests built in build/ci there,
# chrooted into it: QEMU's chip first, then the gadget. What QEMU's chip received is recorded
# outside the guest, by QEMU: the bytes of its bulk OUT endpoint in a file, the baud rate it
# decoded from each divisor in QEMU's trace. The guest asks this script through the results
# share to unplug and replug that chip (the QEMU monitor's device_del / device_add).
#
# Usage: scripts/test-kernel.sh [build directory, default build/ci] [test function...]
# (the functions of tst_kernelusb and tst_kernelgadget to run, all by default; each program
# runs those of them it has)
# Exits non-zero when a row fails; the guest's log names the row and why.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "${1:-$root/build/ci}" && pwd)"
shift $(($# > 0 ? 1 : 0))
work="$build/kernel-leg"
results="$work/results"
test_program="$build/tests/tst_kernelusb"
started=$SECONDS

gadget_program="$build/tests/tst_kernelgadget"
for needed in "$test_program" "$gadget_program" "$build/tests/panel_remote" \
    "$build/tests/ft232r_gadget" "$build/tools/modulecheck/orvant-module-check" \
    "$build/tools/orvantio/orvant-io"; do
    if [[ ! -x "$needed" ]]; then
        echo "test-kernel.sh: $needed is not built (build the ci preset first)" >&2
        exit 1
    fi
done

rm -rf "$results" "$work/initramfs"
mkdir -p "$work/kernel" "$results" "$work/initramfs"

# --- The kernel: the image package behind linux-image-amd64, unpacked into the work tree.
package="$(apt-cache depends linux-image-amd64 | awk '/Depends: linux-image-[0-9]/ { print $2; exit }')"
if [[ -z "$package" ]]; then
    echo "test-kernel.sh: apt-cache names no kernel image behind linux-image-amd64" >&2
    exit 1
fi
if [[ ! -d "$work/kernel/$package" ]]; then
    (cd "$work/kernel" && rm -f ./*.deb && apt-get download -q "$package")
    dpkg -x "$work/kernel/${package}"_*.deb "$work/kernel/$package"
    rm -f "$work/kernel/${package}"_*.deb
fi
tree="$work/kernel/$package"
# Debian 12 puts the modules under /lib, Debian 13 under /usr/lib.
module_root="$tree/lib/modules"
[[ -d "$module_root" ]] || module_root="$tree/usr/lib/modules"
version="$(ls "$module_root")"
vmlinuz="$tree/boot/vmlinuz-$version"
modules="$module_root/$version"
echo "kernel leg: $package ($version)"

# --- The modules the guest needs, each after the modules it depends on (their .modinfo
# "depends=" line; the package carries no modules.dep).
declare -A loaded=()
order=()
# A module's file: plain (Debian 12) or compressed with xz (Debian 13).
module_path() {
    local pattern="${1//[-_]/[-_]}"
    find "$modules/kernel" \( -name "$pattern.ko" -o -name "$pattern.ko.xz" \) -print -quit
}
# A module as busybox's insmod takes it, uncompressed.
module_contents() {
    case "$1" in
    *.xz) xz -dc "$1" ;;
    *) cat "$1" ;;
    esac
}
add_module() {
    local name="${1//-/_}" path depends dependency
    [[ -n "${loaded[$name]:-}" ]] && return 0
    loaded[$name]=1
    if grep -qE "/${1//[-_]/[-_]}\.ko$" "$modules/modules.builtin"; then
        return 0
    fi
    path="$(module_path "$1")"
    if [[ -z "$path" ]]; then
        echo "test-kernel.sh: module $1 is in neither $package nor its kernel" >&2
        exit 1
    fi
    depends="$(module_contents "$path" | grep -a -o 'depends=[^[:cntrl:]]*' | head -1 | cut -d= -f2)"
    for dependency in ${depends//,/ }; do
        add_module "$dependency"
    done
    order+=("$path")
}
# dummy_hcd, libcomposite and usb_f_fs for the FT232R of tests/kernel/ft232rgadget.cpp.
for wanted in virtio_pci 9pnet_virtio netfs 9p xhci_pci usbserial ftdi_sio \
    configfs libcomposite usb_f_fs dummy_hcd; do
    add_module "$wanted"
done

# --- The initramfs: busybox, the modules in load order and the guest's init.
ramfs="$work/initramfs"
mkdir -p "$ramfs/bin" "$ramfs/modules"
cp /bin/busybox "$ramfs/bin/busybox"
: >"$ramfs/modules/order"
for path in "${order[@]}"; do
    name="$(basename "${path%.xz}")"
    module_contents "$path" >"$ramfs/modules/$name"
    # The FT232R is a full-speed device: dummy_hcd's gadget side at full speed only.
    case "$name" in
    dummy_hcd.ko) echo "$name is_high_speed=0" >>"$ramfs/modules/order" ;;
    *) echo "$name" >>"$ramfs/modules/order" ;;
    esac
done
{
    printf 'results=%q\n' "$results"
    printf 'build=%q\n' "$build"
    printf 'qemu_test=%q\n' "$test_program"
    printf 'gadget_test=%q\n' "$gadget_program"
    printf 'source_root=%q\n' "$root"
    printf 'test_functions=%q\n' "$*"
} >"$ramfs/leg.conf"
cp "$root/scripts/kernel-leg-init.sh" "$ramfs/init"
chmod 755 "$ramfs/init"
(cd "$ramfs" && find . | /bin/busybox cpio -o -H newc 2>/dev/null) >"$work/initramfs.cpio"
echo "kernel leg: initramfs with $(wc -l <"$ramfs/modules/order") modules:" \
    "$(cut -d' ' -f1 "$ramfs/modules/order" | tr '\n' ' ')"

# --- QEMU. The monitor reads commands from a FIFO; the guest's requests come as files.
monitor="$work/monitor"
rm -f "$monitor.in" "$monitor.out"
mkfifo "$monitor.in" "$monitor.out"
chip_options="usb-serial,id=ftdi,chardev=ftdichip,bus=xhci.0"
qemu_log="$results/qemu.log"
# Made before QEMU starts, so that the console can be followed from its first line.
: >"$results/console.log"

qemu-system-x86_64 \
    -accel tcg -machine q35 -cpu max -smp 2 -m 1536 \
    -kernel "$vmlinuz" -initrd "$work/initramfs.cpio" \
    -append "console=ttyS0 quiet panic=-1" \
    -nographic -no-reboot -nodefaults -serial stdio \
    -monitor "pipe:$monitor" \
    -fsdev "local,id=hostroot,path=/,security_model=none,readonly=on" \
    -device virtio-9p-pci,fsdev=hostroot,mount_tag=hostroot \
    -fsdev "local,id=results,path=$results,security_model=none" \
    -device virtio-9p-pci,fsdev=results,mount_tag=results \
    -device qemu-xhci,id=xhci \
    -chardev "file,id=ftdichip,path=$results/chip-out.bin" \
    -device "$chip_options" \
    -trace usb_serial_set_baud \
    </dev/null >"$results/console.log" 2>"$qemu_log" &
qemu=$!

exec {monitor_in}<>"$monitor.in"
cat "$monitor.out" >"$results/monitor.log" &
monitor_reader=$!
tail -n +1 -f "$results/console.log" --pid="$qemu" &
console_reader=$!

# The guest writes "request" (unplug or replug) and waits for "answer".
deadline=$((SECONDS + 900))
while kill -0 "$qemu" 2>/dev/null; do
    if [[ -f "$results/request" ]]; then
        request="$(cat "$results/request")"
        rm -f "$results/request"
        case "$request" in
        unplug) echo "device_del ftdi" >&"$monitor_in" ;;
        replug) echo "device_add $chip_options" >&"$monitor_in" ;;
        *) echo "kernel leg: unknown request from the guest: $request" >&2 ;;
        esac
        echo "kernel leg: host: $request" >>"$results/host.log"
        echo "$request" >"$results/answer"
    fi
    if ((SECONDS > deadline)); then
        echo "kernel leg: the guest did not finish in 900 s; stopping QEMU" >&2
        kill "$qemu"
        break
    fi
    sleep 0.1
done
wait "$qemu" || true
wait "$console_reader" 2>/dev/null || true
exec {monitor_in}>&-
kill "$monitor_reader" 2>/dev/null || true

echo "kernel leg: QEMU's record of the chip: $(stat -c %s "$results/chip-out.bin") bytes" \
    "received, $(grep -c usb_serial_set_baud "$qemu_log" || true) baud rates decoded"
status="$(cat "$results/status" 2>/dev/null || echo "none")"
echo "kernel leg: guest's exit status $status, $((SECONDS - started)) s"
if [[ "$status" != 0 ]]; then
    echo "kernel leg: FAILED (see the rows above; QEMU's own messages: $qemu_log)" >&2
    exit 1
fi
