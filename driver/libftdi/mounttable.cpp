// SPDX-License-Identifier: MIT
#include "mounttable.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <charconv>
#include <vector>

namespace {

// File systems in memory or on a disk of this machine, which answer a lookup at once.
// Everything else (fuse, fuseblk, fuse.*, nfs, cifs, smb3, 9p, ceph, afs, ...) may wait.
constexpr std::array<std::string_view, 32> LocalTypes = {
    "autofs",    "binfmt_misc", "bpf",      "btrfs",  "cgroup", "cgroup2", "configfs", "debugfs",
    "devpts",    "devtmpfs",    "efivarfs", "exfat",  "ext2",   "ext3",    "ext4",     "f2fs",
    "hugetlbfs", "iso9660",     "jfs",      "mqueue", "nsfs",   "overlay", "proc",     "pstore",
    "ramfs",     "securityfs",  "squashfs", "sysfs",  "tmpfs",  "tracefs", "vfat",     "xfs",
};

// The fields of a line, split at spaces.
std::vector<std::string_view> fields(std::string_view line) {
    std::vector<std::string_view> parts;
    while (!line.empty()) {
        const std::size_t space = line.find(' ');
        // A space at the very start yields no part, so runs of spaces never produce empty fields
        // and the indexes used by the constructor stay aligned.
        if (space != 0)
            parts.push_back(line.substr(0, space));
        if (space == std::string_view::npos)
            break;
        line.remove_prefix(space + 1);
    }
    return parts;
}

int number(std::string_view text) {
    int value = -1;
    // Text without leading digits and a value too large for an int both give -1, which callers
    // treat as no id. Characters after the digits are ignored.
    if (std::from_chars(text.data(), text.data() + text.size(), value).ec != std::errc())
        return -1;
    return value;
}

// A mount point as mountinfo escapes it ("\040" for a space) in its plain form.
std::string unescaped(std::string_view text) {
    std::string plain;
    plain.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        // Three characters must follow the backslash; a shorter tail is copied as it stands.
        if (text[at] == '\\' && at + 3 < text.size()) {
            int code = 0;
            bool octal = true;
            for (std::size_t digit = 1; digit <= 3; ++digit) {
                const char c = text[at + digit];
                octal = octal && c >= '0' && c <= '7';
                // For "\040" the code goes 0, 4, 32, which is the space character. A digit outside
                // 0 to 7 clears octal, and the backslash is then kept as plain text.
                code = code * 8 + (c - '0');
            }
            if (octal) {
                plain.push_back(char(code));
                // Skips the three digits; the loop's own increment steps over the backslash.
                at += 3;
                continue;
            }
        }
        plain.push_back(text[at]);
    }
    return plain;
}

} // namespace

// The whole name must match, so "fuse.ext4" is not local and neither is an unknown type.
bool MountTable::isLocalType(std::string_view type) {
    for (const std::string_view local : LocalTypes)
        if (type == local)
            return true;
    return false;
}

MountTable::MountTable(const QByteArray &mountinfo) {
    std::string_view text(mountinfo.constData(), std::size_t(mountinfo.size()));
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // "36 35 98:0 /mnt1 /mnt2 rw,noatime master:1 - ext3 /dev/root rw"
        const std::vector<std::string_view> parts = fields(line);
        // The number of optional fields before the "-" varies, so the type cannot be read at a
        // fixed index. In the example below, "master:1" is part 6, "-" part 7 and "ext3" part 8.
        std::size_t separator = 6;
        while (separator < parts.size() && parts[separator] != "-")
            ++separator;
        if (parts.size() < 7 || separator + 1 >= parts.size())
            continue;
        const int id = number(parts[0]);
        const int parent = number(parts[1]);
        if (id < 0 || parent < 0)
            continue;
        m_mounts[id] = {isLocalType(parts[separator + 1])};
        // A later line for the same mount point replaces the earlier id, while m_mounts keeps both
        // mounts for lookups by id.
        m_points[unescaped(parts[4])] = id;
    }
}

MountTable MountTable::read(const QByteArray &path) {
    const int descriptor = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return MountTable(QByteArray());
    QByteArray text;
    char buffer[16384];
    for (;;) {
        const ssize_t length = ::read(descriptor, buffer, sizeof buffer);
        // End of file and a read error both end the loop, so whatever was read until then still
        // becomes the table.
        if (length <= 0)
            break;
        text.append(buffer, length);
    }
    ::close(descriptor);
    return MountTable(text);
}

MountTable MountTable::readOwn(const QByteArray &proc) {
    MountTable own = read(proc + "/self/mountinfo");
    // An empty table is returned untouched: adding only a root to it would make every path look
    // local.
    if (own.isEmpty() || own.hasRoot())
        return own;
    // O_PATH yields a descriptor that merely refers to the root, which is enough for fdinfo to
    // show its mount id. It must stay open until fdinfo has been read.
    const int root = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (root < 0)
        return own;
    const QByteArray info = proc + "/self/fdinfo/" + QByteArray::number(root);
    const int descriptor = ::open(info.constData(), O_RDONLY | O_CLOEXEC);
    int rootMount = -1;
    if (descriptor >= 0) {
        char buffer[1024];
        const ssize_t length = ::read(descriptor, buffer, sizeof buffer - 1);
        ::close(descriptor);
        if (length > 0) {
            const std::string_view text(buffer, std::size_t(length));
            const std::size_t at = text.find("mnt_id:");
            if (at != std::string_view::npos) {
                std::string_view rest = text.substr(at + 7);
                while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t'))
                    rest.remove_prefix(1);
                rootMount = number(rest.substr(0, rest.find('\n')));
            }
        }
    }
    ::close(root);
    // Without an id the table stays rootless, and isOnLocalMount() refuses paths under none of its
    // mount points.
    if (rootMount < 0)
        return own;
    // The file system of the root itself: the program runs from it, so it answers.
    own.m_mounts[rootMount] = {true};
    own.m_points["/"] = rootMount;
    return own;
}

bool MountTable::isLocal(int mountId) const {
    const auto mount = m_mounts.find(mountId);
    // An id missing from the table counts as not local.
    return mount != m_mounts.end() && mount->second.local;
}

bool MountTable::isOnLocalMount(std::string_view path) const {
    // Only a plain absolute path: "." and ".." would walk to another mount than it names.
    if (!path.starts_with('/') || path.find("//") != std::string_view::npos ||
        path.find("/./") != std::string_view::npos || path.find("/../") != std::string_view::npos ||
        path.ends_with("/.") || path.ends_with("/.."))
        return false;
    std::string prefix(path);
    for (;;) {
        // An empty prefix stands for the root, which is stored as "/".
        if (const auto point = m_points.find(prefix.empty() ? std::string("/") : prefix);
            point != m_points.end()) {
            const auto mount = m_mounts.find(point->second);
            return mount != m_mounts.end() && mount->second.local;
        }
        if (prefix.empty())
            return false;
        // Cuts one whole component, so "/mnt/a/b" is tried as "/mnt/a/b", "/mnt/a", "/mnt" and
        // "/", and a mount at "/mnt" never matches "/mnt1". The leading slash guarantees that
        // rfind() finds one.
        prefix.resize(prefix.rfind('/'));
    }
}
