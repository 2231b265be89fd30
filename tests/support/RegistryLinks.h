#pragma once
// A key under HKEY_CURRENT_USER made a symbolic link to another, as another
// program may leave the history's key. The link itself, never the key it
// leads to, goes with the object unless it went before.

#include <string>

class RegistryLink {
public:
    // `target` need not exist. Made() says whether the link was made. A link
    // is made in two steps, its key and then the name of its target; without
    // a `target` it is left between them, leading nowhere until LeadTo.
    RegistryLink(const char* path, const char* target);
    ~RegistryLink() { Delete(); }
    RegistryLink(const RegistryLink&) = delete;
    RegistryLink& operator=(const RegistryLink&) = delete;

    bool Made() const { return made_; }
    // Makes the link lead to `target` instead; whether it does.
    bool LeadTo(const char* target);
    // Deletes the link itself; whether it went.
    bool Delete();

private:
    std::string path_;
    bool made_ = false;
};
