// SPDX-License-Identifier: MIT
#pragma once

#include "driver.h"

#include <set>

// The handles a backend gave out and that were not closed since. A handle is only looked up,
// never dereferenced, so any value a caller passes in is safe to check.
class LiveHandles {
public:
    void add(FT_HANDLE handle) { m_handles.insert(handle); }
    void remove(FT_HANDLE handle) { m_handles.erase(handle); }
    bool contains(FT_HANDLE handle) const { return handle && m_handles.contains(handle); }
    bool isEmpty() const { return m_handles.empty(); }
    const std::set<FT_HANDLE> &all() const { return m_handles; }

private:
    std::set<FT_HANDLE> m_handles;
};
