// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <cstdint>
#include <optional>

// FT_ListDevices by index (FT_LIST_BY_INDEX): which text it asks for, of which device, and how
// the text is written, for every backend alike.
namespace ListedText {

enum class Kind { SerialNumber, Description };

// The text that flags ask for; nothing unless they are FT_LIST_BY_INDEX with exactly one of
// FT_OPEN_BY_SERIAL_NUMBER and FT_OPEN_BY_DESCRIPTION.
std::optional<Kind> kindOf(std::uint32_t flags);
// The device number that arg1 carries, or nothing when it is beyond an int.
std::optional<int> deviceNumberOf(const void *arg1);
// Writes text to the buffer of FT_LIST_TEXT_SIZE bytes: UTF-8, cut at a character so that it
// fits with its closing NUL.
void write(void *buffer, const QString &text);
// The text of channel `channel` (0 for A) of a chip with `channels` of them, as the vendor
// library names it: the chip's text with the channel's letter, after a space in a
// description ("Dual RS232-HS A"), right after a serial number ("FT1234A"); the chip's own
// text for a chip with one channel.
QString ofChannel(Kind kind, const QString &chipText, int channel, int channels);

} // namespace ListedText
