#pragma once
// Follows the history's keys for the list, from a thread of the watch's own
// (sys/EventWatch.h): that thread watches the keys first (the program's
// thread need not wait for it), then at each change again
// (sys/RegistryWatch.h); once a burst has settled it reads the run and
// hands it to the program's thread, which gets it through `onRun`. The
// program's own writes cost no read: a watch set just after them tells
// whether anyone wrote since.

#include "store/TypedUrlStore.h"
#include "sys/EventWatch.h"
#include "sys/HandOver.h"
#include "sys/RegistryWatch.h"

#include <atomic>
#include <exception>
#include <functional>
#include <memory>

class HistoryFollower {
public:
    // Gets the run as it stood once a burst settled; raises what kept it
    // from being read.
    using RunRead = std::function<void(std::unique_ptr<TypedUrlStore::OpenRun> run)>;
    // Follows the keys from their stamp `shown`, taken before the run that
    // the list shows was read (nullopt: the registry could not tell, and the
    // run is read once more). Raises EOSError when the watch cannot be set
    // up; a key that cannot be watched yet is told at the first wake, and
    // watched as soon as it can.
    HistoryFollower(RunRead onRun, std::optional<TypedUrlStore::RunStamp> shown);
    // A read of the run under way on the watch's thread is abandoned: the
    // program does not wait through it.
    ~HistoryFollower();
    HistoryFollower(const HistoryFollower&) = delete;
    HistoryFollower& operator=(const HistoryFollower&) = delete;

    // What tells of the keys' writes.
    const TEventWatch& Writes() const { return *writes_; }
    // Until a burst under way has settled and its run been shown, for a
    // command begun at `since`; whether the longest wait of a burst has
    // passed since then (writes may still be coming).
    bool Settle(DWORD since) { return writes_->SettleNow(since); }
    // Whether a write came that the program's thread has not heard of yet.
    bool Unheard() const { return writes_->Unheard(); }

    // Around the program's own write: before it, and once it went through,
    // at once. After a write that failed, its notifications are read as
    // anyone's.
    void OwnWriteComing() { ownWrite_.Take(); }
    void OwnWriteDone(const TypedUrlStore::OpenRun& run);

private:
    void ReadInThread();
    void HandOn();
    void RaiseUnlessWatchTells(const std::exception_ptr& failure) const;

    RunRead onRun_;
    // The run that the watch's thread last read, or what kept it from it.
    struct ReadRun {
        std::unique_ptr<TypedUrlStore::OpenRun> run;
        std::exception_ptr failure;
    };
    HandOver<ReadRun> read_;
    // Watches the keys from just after the program's own last write: while
    // nobody has written them since, there is nothing to read.
    HandOver<WritesSince> ownWrite_;
    std::atomic<bool> going_{false};
    std::unique_ptr<RegistryWatch> keys_;
    std::unique_ptr<TEventWatch> writes_;  // goes first: its thread uses the keys' watch
};
