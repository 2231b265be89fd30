#include "app/HistoryFollower.h"

#include "forms/Window.h"
#include "sys/Exceptions.h"

#include <utility>

using TypedUrlStore::OpenRun;
using TypedUrlStore::RunStamp;

namespace {

// A burst of the browser's writes (one typed address moves every value and
// its time) is read once, this long after its last write, or after its
// first at the latest.
constexpr unsigned settledAfterMs = 100, settledAtLatestMs = 1000;

}  // namespace

// The keys are watched from the watch's thread, while the window is shown:
// a write between `shown` and the watch is read as soon as the keys are
// watched, found by their stamp.
HistoryFollower::HistoryFollower(RunRead onRun, std::optional<TypedUrlStore::RunStamp> shown)
    : onRun_(std::move(onRun))
{
    keys_ = std::make_unique<RegistryWatch>(TypedUrlStore::RunKeyPaths());
    // From now on only the watch's thread touches the keys' watch.
    RegistryWatch* keys = keys_.get();
    TEventWatch::InThread inThread;
    inThread.atStart = [keys, shown] {
        TEventWatch::InThread::Started started;
        started.failure = keys->Arm();
        try {
            const std::optional<TypedUrlStore::RunStamp> now = TypedUrlStore::StampTheRun();
            started.changed = !shown || !now || !(*now == *shown);
        } catch (...) {
            started.changed = true;  // no memory: read, rather than miss a write
        }
        return started;
    };
    inThread.atSignal = [keys](size_t event) { return keys->Rearm(event); };
    inThread.onceSettled = [this] { ReadInThread(); };
    writes_ = std::make_unique<TEventWatch>(keys_->Events(), std::move(inThread), settledAfterMs, settledAtLatestMs);
    writes_->OnSettled = [this] { HandOn(); };
    writes_->OnError = ReportCurrentError;
}

HistoryFollower::~HistoryFollower() { going_ = true; }

// The watch is set at once after the write, before anything else: a write
// of someone else's that lands before it is set, or among the program's own
// writes, is taken for the program's own unless it changed the keys' counts
// of values (HoldsAsWritten). Without the watch (no memory, keys that cannot
// be watched) or when the keys do not hold what was written, the write is
// read back as anyone's.
void HistoryFollower::OwnWriteDone(const OpenRun& run)
{
    try {
        std::unique_ptr<WritesSince> since = TypedUrlStore::WatchTheRun();
        if (run.HoldsAsWritten())
            ownWrite_.Put(std::move(since));
    } catch (...) {
    }
}

// On the watch's thread: the run as it stands, or what kept it from being
// read; nothing when only the program's own write has changed it, which the
// list shows already.
void HistoryFollower::ReadInThread()
{
    try {
        if (const std::unique_ptr<WritesSince> own = ownWrite_.Take(); own && !own->Any())
            return;
        auto read = std::make_unique<ReadRun>();
        try {
            read->run = std::make_unique<OpenRun>(OpenRun::Faults::EndTheRun, OpenRun::Use::Read, &going_);
        } catch (...) {
            read->failure = std::current_exception();
        }
        read_.Put(std::move(read));
    } catch (...) {
        // No memory even for that: the next burst reads again.
    }
}

// A key that refuses both the watch and the read is told once, by the watch.
void HistoryFollower::RaiseUnlessWatchTells(const std::exception_ptr& failure) const
{
    try {
        std::rethrow_exception(failure);
    } catch (const EOSError& error) {
        if (error.Code() != writes_->Failing())
            throw;
    }
}

void HistoryFollower::HandOn()
{
    const std::unique_ptr<ReadRun> read = read_.Take();
    if (!read)
        return;
    if (read->failure)
        RaiseUnlessWatchTells(read->failure);
    else
        onRun_(std::move(read->run));
}
