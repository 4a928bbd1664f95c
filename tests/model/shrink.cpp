// SPDX-License-Identifier: MIT
#include "shrink.h"

// Shortens a failing sequence by leaving out runs of half its length, then ever smaller ones down
// to single steps, keeping each shorter sequence that still fails. Sequences of fewer than two
// steps come back unchanged.
ModelSequence shrinkSequence(ModelSequence failing,
                             const std::function<bool(const ModelSequence &)> &fails) {
    std::size_t chunk = failing.size() / 2;
    while (chunk > 0) {
        bool removedAny = false;
        for (std::size_t start = 0; start < failing.size();) {
            ModelSequence candidate;
            candidate.reserve(failing.size());
            for (std::size_t index = 0; index < failing.size(); ++index) {
                if (index < start || index >= start + chunk)
                    candidate.push_back(failing[index]);
            }
            if (!candidate.empty() && fails(candidate)) {
                // start stays put, because the steps after the removed run have moved into its
                // place.
                failing = std::move(candidate);
                removedAny = true;
            } else {
                start += chunk;
            }
        }
        // After single steps, go round once more if that helped: removals can unlock others.
        if (chunk == 1 && removedAny)
            continue;
        chunk /= 2;
    }
    return failing;
}
