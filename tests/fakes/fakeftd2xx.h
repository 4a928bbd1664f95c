// SPDX-License-Identifier: MIT
#pragma once

// A stand-in for the vendor's D2XX library: it exports the functions the programs use and
// keeps what it received where the tests can read it (through fake_state()).

#include <cstdint>

enum class FakeD2xxFunction : int {
    ListDevices,
    Open,
    SetBaudRate,
    SetBitMode,
    Write,
    Close,
    GetBitMode,
    CreateDeviceInfoList,
    GetDeviceInfoDetail,
};

struct FakeD2xxCall {
    FakeD2xxFunction function = FakeD2xxFunction::ListDevices;
    void *handle = nullptr;
    void *arg1 = nullptr;
    void *arg2 = nullptr;
    // flags, device number, baud rate or number of bytes, whichever the function takes. A list
    // by index keeps its device number in arg1.
    std::uint32_t value = 0;
    std::uint8_t mask = 0;
    std::uint8_t mode = 0;
    // The first bytes of a write.
    std::uint8_t bytes[8] = {};
};

struct FakeD2xxState {
    static constexpr int MaximumCalls = 64;
    static constexpr int FunctionCount = 9;

    std::uint32_t deviceCount = 1;
    // What FT_GetBitMode reads from the pins.
    std::uint8_t pins = 0xFF;
    // Bit n: device n is open in another program, as FT_GetDeviceInfoDetail tells it.
    std::uint32_t openElsewhere = 0;
    // What each function returns, indexed by FakeD2xxFunction; 0 lets it do its work.
    std::uint32_t status[FunctionCount] = {};
    int callCount = 0;
    FakeD2xxCall calls[MaximumCalls];
    // Handles given out and not closed.
    int openHandles = 0;
};

using FakeStateFunction = FakeD2xxState *(*)();
