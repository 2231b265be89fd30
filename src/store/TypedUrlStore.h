#pragma once
// The browser's typed-address history: the run of REG_SZ values url1, url2, …
// under HKEY_CURRENT_USER\Software\Microsoft\Internet Explorer\TypedURLs,
// ending before the first value that reads as empty. Addresses are the
// values' bytes in the ANSI code page, handed over unchanged.
//
// Every operation opens the key afresh and closes it before returning;
// failures are raised as ERegistryException.

#include <functional>
#include <string>
#include <vector>

namespace TypedUrlStore {

extern const char* const TypedUrlsKeyPath;

// "url" followed by the decimal index: url1, url2, …, url10.
std::string TypedUrlValueName(int index);

using TypedUrlSink = std::function<void(std::string address)>;

// Hands each address of the run to `sink` as soon as it is read, in order.
void LoadTypedUrls(const TypedUrlSink& sink);

// Writes `address` at the first free index, just after the run.
void AppendTypedUrl(const std::string& address);

// Deletes the run and writes `addresses` as url1 … urlM in order.
void RewriteTypedUrls(const std::vector<std::string>& addresses);

}  // namespace TypedUrlStore
