// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

// One transfer that reached the emulated module, as its USB node logs it.
struct UsbTransfer {
    enum class Type { Control, BulkOut, BulkIn };
    Type type = Type::Control;
    std::uint8_t endpoint = 0;
    // The setup packet of a control transfer.
    std::uint8_t requestType = 0;
    std::uint8_t request = 0;
    std::uint16_t value = 0;
    std::uint16_t index = 0;
    std::uint16_t length = 0;
    // What a bulk OUT transfer or an OUT control transfer carried.
    QByteArray data;
    // Status the device answered with: 0, or a negative errno (-EPIPE for a stall).
    int status = 0;

    // One line: "control 40 03 value=4138 index=0000 length=0 data= status=0".
    QString toString() const;
};

// The transfers as toString() writes them, one line each: what a test compares.
QStringList transferLines(const QList<UsbTransfer> &transfers);
