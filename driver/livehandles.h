// SPDX-License-Identifier: MIT
#pragma once

#include "driver.h"

#include <iterator>
#include <map>
#include <optional>
#include <utility>

// What a backend keeps for a handle when the handle is all that its library needs.
struct NothingPerHandle {};

// The handles a backend gave out and that were not closed since, each with what the backend
// keeps for it (PerHandle: a module's index, an open channel). A handle is only looked up,
// never dereferenced, so any value a caller passes in is safe to check; null is never live.
template <typename PerHandle = NothingPerHandle> class LiveHandles {
public:
    void add(FT_HANDLE handle, PerHandle value = {}) {
        m_handles.insert_or_assign(handle, std::move(value));
    }
    bool contains(FT_HANDLE handle) const { return handle && m_handles.contains(handle); }
    // What is kept for a live handle, else null.
    PerHandle *find(FT_HANDLE handle) {
        const auto found = m_handles.find(handle);
        return handle && found != m_handles.end() ? &found->second : nullptr;
    }
    const PerHandle *find(FT_HANDLE handle) const {
        const auto found = m_handles.find(handle);
        return handle && found != m_handles.end() ? &found->second : nullptr;
    }
    // Ends a live handle and hands back what was kept for it; nothing if it was not live.
    std::optional<PerHandle> take(FT_HANDLE handle) {
        const auto found = m_handles.find(handle);
        if (!handle || found == m_handles.end())
            return std::nullopt;
        PerHandle value = std::move(found->second);
        m_handles.erase(found);
        return value;
    }
    void remove(FT_HANDLE handle) { m_handles.erase(handle); }
    // Ends every handle whose kept value matches.
    template <typename Predicate> void removeIf(Predicate matches) {
        for (auto it = m_handles.begin(); it != m_handles.end();)
            it = matches(it->second) ? m_handles.erase(it) : std::next(it);
    }
    bool isEmpty() const { return m_handles.empty(); }
    // Ends every handle.
    void clear() { m_handles.clear(); }

    // The live handles with what is kept for each, as (handle, value) pairs.
    auto begin() const { return m_handles.begin(); }
    auto end() const { return m_handles.end(); }

private:
    std::map<FT_HANDLE, PerHandle> m_handles;
};
