// SPDX-License-Identifier: MIT
#include "listedtext.h"

#include "ftstatus.h"

#include <QByteArray>

#include <climits>
#include <cstring>

namespace ListedText {

// Decodes the arguments of a by-index listing and builds the text that answers it. kindOf()
// compares the whole flag word, so an additional bit gives nothing.
std::optional<Kind> kindOf(std::uint32_t flags) {
    if (flags == (FT_LIST_BY_INDEX | FT_OPEN_BY_SERIAL_NUMBER))
        return Kind::SerialNumber;
    if (flags == (FT_LIST_BY_INDEX | FT_OPEN_BY_DESCRIPTION))
        return Kind::Description;
    return std::nullopt;
}

std::optional<int> deviceNumberOf(const void *arg1) {
    const auto number = reinterpret_cast<std::uintptr_t>(arg1);
    if (number > std::uintptr_t(INT_MAX))
        return std::nullopt;
    return int(number);
}

void write(void *buffer, const QString &text) {
    QByteArray bytes = text.toUtf8();
    // One byte stays free for the NUL. bytes[length] is the first byte left out: if the cut falls
    // inside "é" (C3 A9), that byte is A9, so length steps back and C3 goes too.
    qsizetype length = qMin(bytes.size(), qsizetype(FT_LIST_TEXT_SIZE - 1));
    // Never half a character: back up over UTF-8 continuation bytes.
    while (length < bytes.size() && length > 0 && (std::uint8_t(bytes[length]) & 0xC0) == 0x80)
        --length;
    char *out = static_cast<char *>(buffer);
    std::memcpy(out, bytes.constData(), std::size_t(length));
    out[length] = '\0';
}

QString ofChannel(Kind kind, const QString &chipText, int channel, int channels) {
    if (channels <= 1 || chipText.isEmpty())
        return chipText;
    // Channel 1 gives 'B'.
    const QChar letter(char16_t(u'A' + channel));
    return kind == Kind::Description ? chipText + QLatin1Char(' ') + letter : chipText + letter;
}

} // namespace ListedText
