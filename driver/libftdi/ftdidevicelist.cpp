// SPDX-License-Identifier: MIT
#include "ftdidevicelist.h"

#include <libusb.h>

// Finds USB devices through libusb's device list. withDeviceAt opens a device by bus and address
// for the length of a callback, while FtdiDeviceList reads descriptors only and turns each FTDI
// device into its channels. The context passed in must outlive the list, which holds the
// references that keep its channels' device pointers valid.
void LibusbExit::operator()(libusb_context *context) const {
    libusb_exit(context);
}

QString usbPlace(int bus, int address) {
    return QStringLiteral("bus %1, device %2")
        .arg(bus, 3, 10, QLatin1Char('0'))
        .arg(address, 3, 10, QLatin1Char('0'));
}

bool withDeviceAt(libusb_context *context, int bus, int address,
                  const std::function<void(libusb_device_handle *)> &use) {
    libusb_device **devices = nullptr;
    const ssize_t count = libusb_get_device_list(context, &devices);
    bool opened = false;
    for (ssize_t index = 0; index < count; ++index) {
        libusb_device *device = devices[index];
        libusb_device_handle *handle = nullptr;
        // The place is compared before the open, so devices elsewhere are never opened.
        if (libusb_get_bus_number(device) != bus || libusb_get_device_address(device) != address ||
            libusb_open(device, &handle) != LIBUSB_SUCCESS)
            continue;
        use(handle);
        libusb_close(handle);
        opened = true;
    }
    // A negative count is an error code, with no list to free.
    if (count >= 0)
        libusb_free_device_list(devices, 1);
    return opened;
}

FtdiDeviceList::FtdiDeviceList(libusb_context *context) {
    const ssize_t count = libusb_get_device_list(context, &m_devices);
    if (count < 0) {
        m_error = int(count);
        m_devices = nullptr;
        return;
    }
    for (ssize_t index = 0; index < count; ++index) {
        libusb_device *device = m_devices[index];
        libusb_device_descriptor descriptor{};
        if (libusb_get_device_descriptor(device, &descriptor) != LIBUSB_SUCCESS)
            continue;
        const int channels = ftdiChannelCount(descriptor.idVendor, descriptor.idProduct);
        // A product with two channels adds interfaces 0 and 1 side by side; a count of 0 adds
        // nothing.
        for (int interface = 0; interface < channels; ++interface)
            m_channels.push_back(Channel{device, interface});
    }
}

FtdiDeviceList::~FtdiDeviceList() {
    if (m_devices)
        libusb_free_device_list(m_devices, 1);
}
