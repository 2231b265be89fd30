#include "sys/RegistryWatch.h"

#include "sys/Exceptions.h"

namespace {

std::string ParentOf(const std::string& path)
{
    const size_t slash = path.rfind('\\');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// Opened for watching, and for asking whether it was deleted (which
// Windows answers only a key opened to query its values); HKEY_CURRENT_USER
// itself (an empty path) needs no key.
constexpr REGSAM watchingRights = KEY_NOTIFY | KEY_QUERY_VALUE;

// The system's answer: ERROR_FILE_NOT_FOUND for a key that is not there. A
// link is opened itself with `options` REG_OPTION_OPEN_LINK, and else the
// key it leads to (a link that leads to no key is then not there).
LSTATUS OpenForWatching(const std::string& path, RegistryKey& key, DWORD options = 0)
{
    key.reset();
    if (path.empty())
        return ERROR_SUCCESS;
    HKEY opened = nullptr;
    const LSTATUS status = RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), options, watchingRights, &opened);
    if (status == ERROR_SUCCESS)
        key.reset(opened);
    return status;
}

// Of a key opened itself: a link holds the name of the key it leads to, or,
// between the two steps that make it, nothing yet, so that the path opens
// no key while the key is there.
bool IsALink(const RegistryKey& key, const std::string& path)
{
    if (RegQueryValueExW(key.get(), L"SymbolicLinkValue", nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS)
        return true;
    RegistryKey through;
    return OpenForWatching(path, through) != ERROR_SUCCESS;
}

}  // namespace

RegistryWatch::RegistryWatch(const std::vector<std::string>& paths)
{
    // Each watch is set before the ones below it, so that a change between
    // two of them is told by the first.
    for (const std::string& path : paths)
        for (const Of of : {Of::above, Of::link, Of::key}) {
            Watch& watch = watches_.emplace_back();
            watch.path = path;
            watch.of = of;
            watch.event.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
            if (!watch.event)
                RaiseLastOSError();
        }
}

std::vector<HANDLE> RegistryWatch::Events() const
{
    std::vector<HANDLE> events;
    for (const Watch& watch : watches_)
        events.push_back(watch.event.get());
    return events;
}

DWORD RegistryWatch::Arm() noexcept
{
    try {
        DWORD failure = 0;
        for (Watch& watch : watches_)
            if (const DWORD error = ArmOne(watch); error && !failure)
                failure = error;
        return failure;
    } catch (...) {
        return ERROR_NOT_ENOUGH_MEMORY;  // mended, then, as any failure to watch
    }
}

// A watch whose key was deleted is never signalled again: it is armed anew
// whenever any watch is signalled (the one above it is, at the delete).
// When the keys above a key change, or the link it is changes, the path may
// lead to another key than the one watched without that one being deleted
// (a link made, removed, or made to lead elsewhere), so the key is opened
// afresh.
DWORD RegistryWatch::Rearm(size_t index) noexcept
{
    try {
        return RearmAfter(index);
    } catch (...) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}

DWORD RegistryWatch::RearmAfter(size_t index)
{
    if (index < watches_.size()) {
        Watch& signalled = watches_[index];
        signalled.watching = false;
        for (Watch& watch : watches_)
            if (watch.path == signalled.path && watch.of > signalled.of)
                watch.reopen = true;
    }
    DWORD failure = 0;
    for (Watch& watch : watches_)
        if (NeedsArming(watch))
            if (const DWORD error = ArmOne(watch); error && !failure)
                failure = error;
    return failure;
}

bool RegistryWatch::NeedsArming(const Watch& watch)
{
    return watch.reopen || IsDeleted(watch.key) || (!watch.watching && !watch.idle);
}

bool RegistryWatch::IsDeleted(const RegistryKey& key)
{
    return key && RegQueryInfoKeyW(key.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                   nullptr, nullptr, nullptr) == ERROR_KEY_DELETED;
}

// A key still there at the same path is watched again through the same
// handle: closing a handle that is being watched would signal its event.
// One deleted, one to open afresh, or another key above, is opened as it
// now stands.
DWORD RegistryWatch::ArmOne(Watch& watch)
{
    const bool above = watch.of == Of::above;
    std::string path = above ? ParentOf(watch.path) : watch.path;
    RegistryKey key;
    LSTATUS opened = OpenForWatching(path, key, watch.of == Of::link ? REG_OPTION_OPEN_LINK : 0);
    while (above && opened == ERROR_FILE_NOT_FOUND) {
        path = ParentOf(path);
        opened = OpenForWatching(path, key);
    }
    // A link's watch where the path names a plain key, or nothing: the
    // watches of the key and above it tell all.
    watch.idle = watch.of == Of::link &&
                 (opened == ERROR_FILE_NOT_FOUND || (opened == ERROR_SUCCESS && !IsALink(key, path)));
    if (opened != ERROR_SUCCESS || watch.idle) {
        if (watch.reopen || watch.idle || IsDeleted(watch.key))
            watch.key.reset();
        watch.reopen = false;
        watch.watching = false;
        // A key that is not there: the watch above it tells when it comes. One
        // there that cannot be opened (its rights) is a failure, tried again.
        return opened == ERROR_FILE_NOT_FOUND || watch.idle ? 0 : static_cast<DWORD>(opened);
    }
    if (watch.reopen || watch.watchedPath != path || !watch.key != !key || IsDeleted(watch.key)) {
        watch.key = std::move(key);  // the key let go signals its event once more
        watch.watchedPath = path;
        watch.reopen = false;
    }
    const DWORD filter = above ? REG_NOTIFY_CHANGE_NAME : REG_NOTIFY_CHANGE_LAST_SET | REG_NOTIFY_CHANGE_NAME;
    const HKEY watched = watch.key ? watch.key.get() : HKEY_CURRENT_USER;
    const LSTATUS status = RegNotifyChangeKeyValue(watched, FALSE, filter, watch.event.get(), TRUE);
    watch.watching = status == ERROR_SUCCESS;
    // A key deleted just now is no failure: the watch above it tells of it.
    return watch.watching || status == ERROR_KEY_DELETED ? 0 : static_cast<DWORD>(status);
}
