// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>

#include <string>
#include <string_view>
#include <unordered_map>

// The mounts of one mount namespace as the kernel lists them in /proc/<pid>/mountinfo, and
// which of them may be looked into without waiting: a file system of memory or of a local
// disk answers at once; FUSE and network file systems (and whatever this table does not
// know) may not answer at all, and nothing on them is looked up.
class MountTable {
public:
    // The table from the text of a mountinfo file; empty when there is none.
    explicit MountTable(const QByteArray &mountinfo);
    // Read from the file; empty when it cannot be read.
    static MountTable read(const QByteArray &path);
    // This process's own table from the proc file system at proc ("/proc"). In a chroot
    // whose root is no mount point of its own the kernel leaves the mount that holds the root
    // out of the table (its mount point lies outside the root); that mount, found by the id
    // that the root's own descriptor shows in fdinfo, is then taken as local: the program
    // runs from it. Nothing here asks a file system for a file's attributes.
    static MountTable readOwn(const QByteArray &proc);

    bool isEmpty() const { return m_mounts.empty(); }
    // Whether a file on the mount with this id (fdinfo's "mnt_id") may be asked for its
    // attributes: the mount is on a local file system.
    bool isLocal(int mountId) const;
    // Whether the absolute path, taken as it is (no link in it followed), is on a mount of a
    // local file system: the last one mounted at the longest mount point that it starts with.
    bool isOnLocalMount(std::string_view path) const;

    // Whether the kernel's name of a file system type ("ext4", "fuse.sshfs") is a local one.
    static bool isLocalType(std::string_view type);

private:
    struct Mount {
        bool local = false;
    };

    // Whether a mount is seen at "/".
    bool hasRoot() const { return m_points.contains("/"); }

    std::unordered_map<int, Mount> m_mounts;
    // The mount seen at each mount point: the last one mounted there.
    std::unordered_map<std::string, int> m_points;
};
