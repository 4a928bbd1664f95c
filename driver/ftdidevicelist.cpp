/*
 * Walks libusb's list of attached devices once, in the constructor, and turns each FTDI chip it
 * recognises into one entry per channel. The product lookup yields 0 for anything else, so other
 * devices add nothing. The entries hold bare device pointers, valid only because the libusb list
 * is kept until the destructor.
 */
#include "ftdidevicelist.h"

#include <libusb.h>

#include <array>
#include <utility>

namespace {

constexpr std::uint16_t FtdiVendorId = 0x0403;

// Product id and number of channels.
constexpr std::array<std::pair<std::uint16_t, int>, 5> FtdiProducts = {{
    {0x6001, 1}, // FT232R, FT245R
    {0x6010, 2}, // FT2232
    {0x6011, 4}, // FT4232
    {0x6014, 1}, // FT232H
    {0x6015, 1}, // FT-X series
}};

} // namespace

int ftdiChannelCount(std::uint16_t vendorId, std::uint16_t productId) {
    if (vendorId != FtdiVendorId)
        return 0;
    for (const auto &[product, channels] : FtdiProducts)
        if (product == productId)
            return channels;
    return 0;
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
        // A device whose descriptor cannot be read is skipped, so the numbers of the channels
        // after it move down.
        if (libusb_get_device_descriptor(device, &descriptor) != LIBUSB_SUCCESS)
            continue;
        const int channels = ftdiChannelCount(descriptor.idVendor, descriptor.idProduct);
        for (int interface = 0; interface < channels; ++interface)
            m_channels.push_back(Channel{device, interface});
    }
}

FtdiDeviceList::~FtdiDeviceList() {
    if (m_devices)
        libusb_free_device_list(m_devices, 1);
}
