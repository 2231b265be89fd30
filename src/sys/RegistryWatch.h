#pragma once
// Tells through events when keys under HKEY_CURRENT_USER change: a value of
// one of them is set or deleted, or one of them is deleted or made again
// (seen as a change of the subkeys of the nearest key above it that
// exists), or, where a path names a symbolic link, the link is made to lead
// to a key (its target set or changed). Each watch has an event of its
// own, signalled once for its next change; Rearm watches it again. A
// watched key stays open from one signal to the next: closing a key that is
// being watched signals its event.

#include "sys/Handles.h"

#include <string>
#include <vector>

class RegistryWatch {
public:
    // Key paths under HKEY_CURRENT_USER. Raises EOSError when the events
    // cannot be made.
    explicit RegistryWatch(const std::vector<std::string>& paths);

    // One manual-reset event per watch, set at its change and left so until
    // its owner clears it.
    std::vector<HANDLE> Events() const;
    // Watches every key as it now stands; returns as Rearm does.
    DWORD Arm() noexcept;
    // After the event of watch `index`: watches that key again, as it now
    // stands, and any key that has come since or could not be watched
    // before (an `index` past the watches only does that). Returns the
    // system's error code when a key that is there could not be watched
    // (ERROR_NOT_ENOUGH_MEMORY without the memory for it), or 0.
    DWORD Rearm(size_t index) noexcept;

private:
    DWORD RearmAfter(size_t index);
    // What a watch watches of the key named, in the order they are set: a
    // change of one may bring the path to another key for those after it.
    enum class Of {
        above,  // the subkeys of the nearest key above it that exists
        link,   // the link itself, where the key named is one: its target
        key,    // its values, through the link where it is one
    };
    struct Watch {
        std::string path;  // the key named
        Of of;
        std::string watchedPath;
        bool watching = false;
        bool idle = false;    // a link's watch where the path names no link: nothing to watch until the keys above change
        bool reopen = false;  // the key is to be opened afresh at the next arming
        RegistryKey key;  // none while watching HKEY_CURRENT_USER itself
        KernelHandle event;
    };
    DWORD ArmOne(Watch& watch);
    static bool NeedsArming(const Watch& watch);
    static bool IsDeleted(const RegistryKey& key);

    std::vector<Watch> watches_;
};
