// SPDX-License-Identifier: MIT
#pragma once

#include "driver/ftdiproducts.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

struct libusb_context;
struct libusb_device;
struct libusb_device_handle;

// Ends a libusb context made by libusb_init(), for a std::unique_ptr.
struct LibusbExit {
    void operator()(libusb_context *context) const;
};
using LibusbContext = std::unique_ptr<libusb_context, LibusbExit>;

// Where a device sits, as lsusb numbers it: "bus 001, device 002".
QString usbPlace(int bus, int address);

// Opens the device at that place, hands its handle to `use` and closes it again; false when
// no device there could be opened (gone, or not ours to open).
bool withDeviceAt(libusb_context *context, int bus, int address,
                  const std::function<void(libusb_device_handle *)> &use);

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
