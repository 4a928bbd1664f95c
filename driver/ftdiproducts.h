// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <span>

// FTDI's vendor id, which every module the panel counts carries.
inline constexpr std::uint16_t FtdiVendorId = 0x0403;

// One of FTDI's standard product ids and the number of channels (USB interfaces) of the chip.
struct FtdiProduct {
    std::uint16_t productId = 0;
    int channels = 0;
};

// The FTDI products the libftdi backend counts, the udev rule gives desktop users access to
// and the metadata lists as modaliases. The table of them; the udev rule
// (packaging/udev/60-orvant-panel.rules) lists them again, and tst_udevrule holds the two
// to the same products. packaging/packaging.cmake reads the table's rows for the metadata
// (see driver/ftdiproducts.cpp).
std::span<const FtdiProduct> ftdiProducts();

// How many channels the vendor driver lists for a USB device: one per interface of an FTDI
// chip with one of FTDI's standard product ids, none for anything else.
int ftdiChannelCount(std::uint16_t vendorId, std::uint16_t productId);
