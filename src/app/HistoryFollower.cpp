#include "app/HistoryFollower.h"

#include <utility>

using TypedUrlStore::OpenRun;
using TypedUrlStore::RunStamp;

namespace {

// A burst of the browser's writes (one typed address moves every value and
// its time) is read once, this long after its last write, or after its
// first at the latest.
constexpr unsigned settledAfterMs = 100, settledAtLatestMs = 1000;

}  // namespace

HistoryFollower::HistoryFollower(RunRead onRun) : onRun_(std::move(onRun))
{
    keys_ = std::make_unique<RegistryWatch>(
        std::vector<std::string>{TypedUrlStore::TypedUrlsKeyPath, TypedUrlStore::TypedUrlsTimeKeyPath});
    const DWORD failing = keys_->Arm();
    // From now on only the watch's thread touches the keys' watch.
    RegistryWatch* keys = keys_.get();
    TEventWatch::InThread inThread;
    inThread.atSignal = [keys](size_t event) { return keys->Rearm(event); };
    inThread.onceSettled = [this] { ReadInThread(); };
    writes_ = std::make_unique<TEventWatch>(keys_->Events(), std::move(inThread), settledAfterMs, settledAtLatestMs,
                                            failing);
    writes_->OnSettled = [this] { HandOn(); };
}

// Taken at once after the write, before anyone else is likely to write.
// Without it (no memory, a key that cannot be queried, a run that goes on
// past what the write left) the write is read back as anyone's.
void HistoryFollower::OwnWriteDone(const OpenRun& run)
{
    if (!run.EndsAsWritten())
        return;
    try {
        if (const std::optional<RunStamp> stamp = TypedUrlStore::StampTheRun())
            ownWrite_.Put(std::make_unique<RunStamp>(*stamp));
    } catch (...) {
    }
}

// On the watch's thread: the run as it stands, or what kept it from being
// read; nothing when only the program's own write has changed it, which the
// list shows already.
void HistoryFollower::ReadInThread()
{
    try {
        if (const std::unique_ptr<RunStamp> own = ownWrite_.Take())
            if (const std::optional<RunStamp> now = TypedUrlStore::StampTheRun(); now && *now == *own)
                return;
        auto read = std::make_unique<ReadRun>();
        try {
            read->run = std::make_unique<OpenRun>(OpenRun::Faults::EndTheRun, OpenRun::Use::Read);
        } catch (...) {
            read->failure = std::current_exception();
        }
        read_.Put(std::move(read));
    } catch (...) {
        // No memory even for that: the next burst reads again.
    }
}

void HistoryFollower::HandOn()
{
    const std::unique_ptr<ReadRun> read = read_.Take();
    if (!read)
        return;
    if (read->failure)
        std::rethrow_exception(read->failure);
    onRun_(std::move(read->run));
}
