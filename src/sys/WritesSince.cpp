#include "sys/WritesSince.h"

WritesSince::WritesSince(const std::vector<std::string>& paths) : keys_(paths) { unknown_ = keys_.Arm() != 0; }

// A signal is taken once: what it told is kept.
bool WritesSince::Any()
{
    if (!written_)
        for (HANDLE event : keys_.Events())
            if (WaitForSingleObject(event, 0) == WAIT_OBJECT_0) {
                written_ = true;
                break;
            }
    return written_ || unknown_;
}
