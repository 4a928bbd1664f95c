// SPDX-License-Identifier: MIT
#include "ftdiproducts.h"

#include <array>

namespace {

// Read by packaging/packaging.cmake for the metadata's modalias entries: one row per line, as
// "{0x6001, 1}, // FT232R". tst_installtree checks what it read against ftdiProducts().
constexpr std::array<FtdiProduct, 5> Products = {{
    {0x6001, 1}, // FT232R, FT245R
    {0x6010, 2}, // FT2232
    {0x6011, 4}, // FT4232
    {0x6014, 1}, // FT232H
    {0x6015, 1}, // FT-X series
}};

} // namespace

std::span<const FtdiProduct> ftdiProducts() {
    return Products;
}

int ftdiChannelCount(std::uint16_t vendorId, std::uint16_t productId) {
    if (vendorId != FtdiVendorId)
        return 0;
    for (const FtdiProduct &product : Products)
        if (product.productId == productId)
            return product.channels;
    return 0;
}
