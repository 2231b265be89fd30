#pragma once
// Whether anyone has written keys under HKEY_CURRENT_USER since the object
// was made: a value set or deleted, a key deleted or made. Made right after
// a write of the program's own, or before a read, it tells a write that
// comes after from one before, as far apart as a call or two: a key's
// last-write time cannot, where it moves only once a tick of the system's
// clock (on Windows up to 15.6 ms), so that two writes in one tick leave
// the same time.

#include "sys/RegistryWatch.h"

#include <string>
#include <vector>

class WritesSince {
public:
    // Raises EOSError when the events cannot be made.
    explicit WritesSince(const std::vector<std::string>& paths);

    // Whether a write came since; also when a key there could not be
    // watched, which leaves nothing known.
    bool Any();

private:
    RegistryWatch keys_;
    bool unknown_ = false;
    bool written_ = false;
};
