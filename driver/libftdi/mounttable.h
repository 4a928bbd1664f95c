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

    bool isEmpty() const { return m_mounts.empty(); }
    // Whether a file on the mount with this id (fdinfo's "mnt_id") may be asked for its
    // attributes: the mount is on a local file system.
    bool isLocal(int mountId) const;
    // Whether the absolute path may be looked up from the namespace's root: the mount it
    // is on and every mount that its lookup passes through are on local file systems. The
    // path is taken as it is, no link in it followed.
    bool isLocalPath(std::string_view path) const;

    // Whether the kernel's name of a file system type ("ext4", "fuse.sshfs") is a local one.
    static bool isLocalType(std::string_view type);

private:
    struct Mount {
        int parent = 0;
        bool local = false;
        // This mount and every one it is mounted on are local.
        bool localPath = false;
    };

    std::unordered_map<int, Mount> m_mounts;
    // The mount seen at each mount point: the last one mounted there.
    std::unordered_map<std::string, int> m_points;
};
