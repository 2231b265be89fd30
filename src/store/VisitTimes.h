#pragma once
// The visit times of a loaded history, kept together in one block. A line of
// the list refers to its time by the number that Add returned; 0 stands for
// no time.

#include "store/TypedUrlStore.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace TypedUrlStore {

class VisitTimes {
public:
    using Id = std::uint32_t;
    static constexpr Id none = 0;

    Id Add(const std::optional<VisitTime>& time);
    std::optional<VisitTime> Find(Id id) const;
    // Every time goes; the numbers handed out before mean nothing any more.
    void Clear();

private:
    struct Entry {
        DWORD type;
        std::uint32_t end;  // where its bytes end in bytes_
    };
    std::string bytes_;
    std::vector<Entry> entries_;
};

}  // namespace TypedUrlStore
