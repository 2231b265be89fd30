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
// while the program shows its list. What the delete, the add and following
// make of the list and the run is decided in HistoryPlan.h.

#include "sys/Exceptions.h"
#include "sys/KeyStamp.h"
#include "sys/Registry.h"
#include "sys/TextConversion.h"
#include "sys/WritesSince.h"

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace TypedUrlStore {

extern const char* const TypedUrlsKeyPath;
extern const char* const TypedUrlsTimeKeyPath;
// Both, as the keys' watches take them.
const std::vector<std::string>& RunKeyPaths();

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

// Lines that hold their own texts and times.
class HistoryLines {
public:
    HistoryLines() = default;
    explicit HistoryLines(const std::vector<TypedUrl>& lines) { Add(lines); }
    HistoryLines(const HistoryLines&) = delete;
    HistoryLines& operator=(const HistoryLines&) = delete;

    void Add(const TypedUrl& line);
    void Add(const std::vector<TypedUrl>& lines);
    // Views of the lines held, valid while they are.
    const std::vector<TypedUrl>& Lines() const { return lines_; }

private:
    struct Held {
        AnsiText text;
        DWORD timeType;
        std::string timeBytes;
    };
    std::deque<Held> held_;  // stays in place as it grows
    std::vector<TypedUrl> lines_;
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

// Both keys' stamps (sys/KeyStamp.h): a run stamped alike twice was written
// by nobody in between.
struct RunStamp {
    KeyStamp urls, times;
    bool operator==(const RunStamp& other) const { return urls == other.urls && times == other.times; }
};
// Nullopt when the registry cannot tell.
std::optional<RunStamp> StampTheRun();

// Both keys watched from now on for anyone's write (sys/WritesSince.h).
// Raises EOSError when that cannot be set up.
std::unique_ptr<WritesSince> WatchTheRun();

// The run as it stood when read, with the keys kept open while it lives: a
// command plans from its lines (see HistoryPlan.h), then writes over the
// run as it read it.
class OpenRun {
public:
    enum class Faults {
        Raise,       // a value that is no string raises, as a load does
        EndTheRun,   // it ends the run, and Fault() tells of it
    };
    // What the run is read for: to write over it, or only to show it (its
    // keys then opened for reading alone).
    enum class Use { Write, Read };
    // `abandoned`, when given, ends a read under way with EAbort once it is
    // set (the reader is going away).
    explicit OpenRun(Faults faults = Faults::Raise, Use use = Use::Write, const std::atomic<bool>* abandoned = nullptr);
    ~OpenRun();
    OpenRun(const OpenRun&) = delete;
    OpenRun& operator=(const OpenRun&) = delete;

    // Each value's text and time; the views last as long as the object.
    const std::vector<TypedUrl>& Lines() const;
    // What ended the run early, with Faults::EndTheRun.
    const std::optional<ERegistryException>& Fault() const;

    // As RewriteTypedUrls, over the run as read.
    void Rewrite(const std::vector<TypedUrl>& lines);
    // After a Rewrite that raised: the run as its writes and deletes left
    // it, as far as they tell (nullopt where they do not), with the views
    // of Lines(). Nobody else has written since exactly when the run then
    // read is this one.
    std::optional<std::vector<TypedUrl>> Left() const;
    // Writes `address` just after the run as read; then DropAppendedTime
    // deletes a time left at that index, which belongs to no address any more.
    void Append(std::wstring_view address);
    void DropAppendedTime();
    // After a Rewrite or an Append that went through (and, for an Append,
    // DropAppendedTime): whether the keys hold just what it wrote, as far as
    // their counts of values tell, and the run ends there. Not when someone
    // else added or took a value meanwhile, nor when the run goes on into
    // values past the run as read (an address appended before a gap, say):
    // only a read shows those.
    bool HoldsAsWritten() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace TypedUrlStore
