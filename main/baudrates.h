// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>

// The rates of the window's baud rate list, in the order the list shows them.
inline constexpr std::array<std::uint32_t, 11> BaudRates = {
    300, 600, 1200, 2400, 4800, 9600, 14400, 19200, 38400, 57600, 115200,
};
