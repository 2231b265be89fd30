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
//
// The browser writes the same keys whenever the user types an address, also
// while the program shows its list. The delete and the add therefore compare
// the program's list with the run as it stands (see ListedRun).

#include "sys/Registry.h"
#include "sys/TextConversion.h"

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

// One line of the history: its address and, when it has one, its time. The
// address's Utf16() is the text that the registry holds.
struct TypedUrl {
    AnsiTextView address;
    std::optional<VisitTime> time;
};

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
// A value or time that already holds what goes there is left as it is.
void RewriteTypedUrls(const std::vector<TypedUrl>& lines);

// The program's list of the run, as the delete and the add see it: the
// store reads its lines and tells it what it is to hold, before the registry
// changes.
class ListedRun {
public:
    virtual size_t Count() const = 0;
    // The line's address and time; the views last until the list changes.
    virtual TypedUrl Line(size_t index) const = 0;
    virtual bool Ticked(size_t index) const = 0;
    // A delete failed since the list last showed the run: the list holds
    // what the user asked for, the run what the failure left.
    virtual bool LeadsTheRun() const = 0;

    // The list without its ticked lines; the others keep their places.
    virtual void RemoveTicked() = 0;
    // Someone else wrote the run: the list becomes `run`, none ticked.
    virtual void ShowRun(const std::vector<TypedUrl>& run) = 0;
    // A new line at the end.
    virtual void AppendLine(const TypedUrl& line) = 0;

protected:
    ~ListedRun() = default;
};

// Deletes the ticked lines of `list` from the run.
// When the run as it stands is what the list holds (each text and time, in
// order), or the list leads the run, the list loses its ticked lines and the
// run is rewritten from it, as RewriteTypedUrls does. Otherwise someone else
// wrote the run: for each ticked line the first value from the top with its
// text that no other ticked line took goes, every other value stays in its
// order with its time as it stands, and the list shows the run so left.
// A failure to read the run leaves the registry as it was and the list
// without its ticked lines.
void DeleteTickedTypedUrls(ListedRun& list);

// AppendTypedUrl, and the line at the end of `list`; when someone else wrote
// the run since the list showed it, the list shows the run as it stands with
// the new line last. A failure before the write leaves both as they were.
void AppendTypedUrl(std::wstring_view address, ListedRun& list);

}  // namespace TypedUrlStore
