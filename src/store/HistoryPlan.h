#pragma once
// What a command makes of the program's list and of the run: decided by one
// function of the lines the list shows (text, time, mark), the run as it
// stands, and whether the list leads the run (a delete failed since the
// list last showed the run: the list holds what the user asked for, the run
// what the failure left). Nothing here reads or writes the registry.
//
// The rules:
// - Delete. When the run is what the list shows (each text and time, in
//   order), or the list leads the run and nobody else wrote it since (it is
//   still as the failed delete left it), the list loses its ticked lines and
//   the run becomes the list. Otherwise someone else wrote the run: the lines
//   to go are the ticked ones and, when the list leads, those that the
//   failed deletes took from the list; for each, the first value from the
//   top with its text that no other line to go took goes, every other value
//   stays in its order with its time, and the list shows the run so left,
//   none ticked. So a list that leads stands only for what the user asked.
// - Add. The address goes after the run. When the run is what the list
//   shows, or the list leads, the list gains it as its last line; otherwise
//   the list shows the run as it stands, each mark carried as following
//   carries it, with the address last.
//   A value that a failed delete left twice (a copy: its writes moved a line
//   up, and the delete of the line's old place failed) goes as well, the
//   value of its text and time.
// - Follow (someone else wrote the keys). The list shows the run: each line
//   takes the mark of the line it was, the old lines matched in order, each
//   to the first line of the run from the top with the same text that no
//   other old line took; new lines come unticked. When only the times
//   changed, the lines and marks stay and take the run's times. A list that
//   leads shows the run without what the failed deletes took from the list
//   and without their copies, as the delete takes them, so that the user's
//   failed delete is neither lost nor written behind the user's back: the
//   next delete finishes it.
// - Undo of a delete. The lines the delete took come back into the run as
//   it stands, each with its time, each after the nearest line above it
//   (in the run the delete read) that the run still holds, at the top when
//   there is none, in their old order; the old lines are matched to the run
//   in order by text. A line whose text the run holds once more than those
//   lines account for (the browser typed it again since) does not come
//   back: the newer one stays. Every line of the run stays in its order
//   with its time and keeps its mark as following carries it; the lines
//   brought back come unticked.

#include "store/TypedUrlStore.h"

#include <cstdint>
#include <vector>

namespace TypedUrlStore {

enum class HistoryCommand { Delete, Add, Follow };

struct HistoryPlan {
    // Where a line of the list's next lines comes from: a line it shows, a
    // line of the run, the added address, or a line an undone delete took
    // (its index among the lines that delete read).
    enum class From : std::uint8_t { Shown, Run, Added, Restored };
    struct Line {
        From from;
        std::uint32_t index;  // of the shown line or of the run's line
        bool ticked;
    };
    enum class Write {
        Nothing,
        Lines,   // the run becomes the list's next lines, with their times
        Append,  // the address goes just after the run
    };

    bool listChanges = false;  // otherwise the list keeps its lines, marks and times
    bool fromTheRun = false;   // the next lines are the run's (and the added address), not the list's own
    bool onlyTimes = false;    // the list keeps its lines and marks; `lines` gives their times
    std::vector<Line> lines;   // the list's next lines, when it changes
    Write write = Write::Nothing;
    // Where each shown line stands among the next lines (-1: it went), when
    // the list follows the run or gains an address after it.
    std::vector<int> shownBecomes;
};

// What a failed delete leaves the list leading with: the lines it took from
// the list, the run as its writes left it (null when that is not known, as
// when it could not read the run) and the copies among them.
struct HistoryLead {
    const std::vector<TypedUrl>& removed;
    const std::vector<TypedUrl>* left = nullptr;
    const std::vector<TypedUrl>* copies = nullptr;
};

// The lines of `left`, the run as a failed delete left it, beyond the lines
// it was to hold (`asked`) and those it was to remove (`removed`, which the
// delete still takes), each matched in order by text: the copies it left.
std::vector<TypedUrl> CopiesLeft(const std::vector<TypedUrl>& left, const std::vector<TypedUrl>& asked,
                                 const std::vector<TypedUrl>& removed);

// Which lines of `before`, the run a delete read, it took, given `after`,
// the run as its writes left it (a part of `before` in its order): each
// line of `after` matched from the top to the first line of `before` still
// free with its text and time.
std::vector<bool> TakenByTheDelete(const std::vector<TypedUrl>& before, const std::vector<TypedUrl>& after);

// The undo of the delete that read `before` and took its lines marked in
// `taken`, over `run` as it stands, with the list's lines and marks;
// `copies`, when the list leads the run, are the values failed deletes left
// twice, which go as a delete takes them.
HistoryPlan PlanUndo(const std::vector<TypedUrl>& shown, const std::vector<bool>& ticked,
                     const std::vector<TypedUrl>& run, const std::vector<TypedUrl>& before,
                     const std::vector<bool>& taken, const std::vector<TypedUrl>* copies = nullptr);

// `shown` and `ticked` are the list's lines and marks, `run` the run as it
// stands; `lead` is null unless the list leads the run.
HistoryPlan PlanHistory(HistoryCommand command, const std::vector<TypedUrl>& shown, const std::vector<bool>& ticked,
                        const std::vector<TypedUrl>& run, const HistoryLead* lead = nullptr);

}  // namespace TypedUrlStore
