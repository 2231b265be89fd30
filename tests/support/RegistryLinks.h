#pragma once
// A key under HKEY_CURRENT_USER made a symbolic link to another, as another
// program may leave the history's key. The link itself, never the key it
// leads to, goes with the object unless it went before.

#include <string>

class RegistryLink {
public:
    // `target` need not exist. Made() says whether the link was made.
    RegistryLink(const char* path, const char* target);
    ~RegistryLink() { Delete(); }
    RegistryLink(const RegistryLink&) = delete;
    RegistryLink& operator=(const RegistryLink&) = delete;

    bool Made() const { return made_; }
    // Deletes the link itself; whether it went.
    bool Delete();

private:
    std::string path_;
    bool made_ = false;
};
