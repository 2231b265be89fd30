#pragma once
// The browser's typed-address history: the run of REG_SZ values url1, url2, …
// under HKEY_CURRENT_USER\Software\Microsoft\Internet Explorer\TypedURLs,
// ending before the first value that reads as empty. The registry keeps
// each value as UTF-16; an address is handed over as the bytes that the
// system's A functions read in the ANSI code page and, when those bytes
// cannot give the text back (characters the code page lacks), the original
// text beside them. That original text is what goes back to the registry.
//
// Since Internet Explorer 10 the sibling key TypedURLsTime holds, under the
// same value names, when each address was last typed. The store keeps each
// time with its address, as opaque data, whenever that key exists; it never
// creates it, and nothing in it is an error on reading.
//
// Every operation opens the keys afresh and closes them before returning;
// failures are raised as ERegistryException. A value that cannot be deleted
// costs nothing that the list keeps, so the operation goes on and raises the
// first such failure at its end.

#include "sys/Registry.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace TypedUrlStore {

extern const char* const TypedUrlsKeyPath;
extern const char* const TypedUrlsTimeKeyPath;

// "url" followed by the decimal index: url1, url2, …, url10.
std::string TypedUrlValueName(int index);

// A visit time as the browser stored it: type and bytes, never interpreted.
using VisitTime = RegistryData;

// One line of the history: its address and, when it has one, its time.
struct TypedUrl {
    std::string_view address;    // in the ANSI code page
    std::wstring_view original;  // the text itself, only when `address` cannot give it back
    std::optional<VisitTime> time;
};

// The text that a line stands for, as the registry is to hold it.
std::wstring TextOf(const TypedUrl& line);

// Called for each line as soon as it is read; the views last for the call.
using TypedUrlSink = std::function<void(const TypedUrl& line)>;

// Hands each address of the run to `sink` in order, with its time.
void LoadTypedUrls(const TypedUrlSink& sink);

// Writes `address`, as typed, at the first free index, just after the run; a
// time left at that index belongs to no address any more and is deleted.
void AppendTypedUrl(std::wstring_view address);

// Replaces the run with `lines` as url1 … urlM, and their times likewise.
// The run is read first and overwritten in place before what is left past
// the list is deleted, so a failure at any step loses no line of the list.
void RewriteTypedUrls(const std::vector<TypedUrl>& lines);

}  // namespace TypedUrlStore
