/*
 * Packs the bytes of each time end to end in one string; an entry keeps only its type and end,
 * since it starts where the entry before it ends.
 */
#include "store/VisitTimes.h"

namespace TypedUrlStore {

VisitTimes::Id VisitTimes::Add(const std::optional<VisitTime>& time)
{
    if (!time)
        return none;
    bytes_.append(time->bytes);
    entries_.push_back({time->type, static_cast<std::uint32_t>(bytes_.size())});
    return static_cast<Id>(entries_.size());
}

std::optional<VisitTime> VisitTimes::Find(Id id) const
{
    if (id == none || id > entries_.size())
        return std::nullopt;
    // Ids are positions plus one: with ends 16 and 32, id 2 begins at 16 and takes 16 bytes.
    const std::uint32_t begin = id == 1 ? 0 : entries_[id - 2].end;
    const Entry& entry = entries_[id - 1];
    return VisitTime{entry.type, std::string_view(bytes_).substr(begin, entry.end - begin)};
}

void VisitTimes::Clear()
{
    bytes_.clear();
    entries_.clear();
}

}  // namespace TypedUrlStore
