// SPDX-License-Identifier: MIT
#pragma once

#include "ftdiproducts.h"

#include <vector>

struct libusb_context;
struct libusb_device;

// The attached FTDI channels in the order the vendor driver numbers them, found from the
// descriptors the system has cached: no device is opened, so none is taken away from the
// kernel's serial driver.
class FtdiDeviceList {
public:
    struct Channel {
        libusb_device *device = nullptr;
        // Interface of the chip: 0 for channel A, 1 for B, ...
        int interface = 0;
    };

    explicit FtdiDeviceList(libusb_context *context);
    ~FtdiDeviceList();
    FtdiDeviceList(const FtdiDeviceList &) = delete;
    FtdiDeviceList &operator=(const FtdiDeviceList &) = delete;

    // The libusb error of the enumeration, 0 when it worked.
    int error() const { return m_error; }
    // Valid while the list exists.
    const std::vector<Channel> &channels() const { return m_channels; }

private:
    libusb_device **m_devices = nullptr;
    int m_error = 0;
    std::vector<Channel> m_channels;
};
