#include "reports/delete_marked.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/failure.h"
#include "platform/large_table.h"
#include "platform/platform.h"
#include "reports/purge_files.h"
#include "store/daily_copy.h"
#include "store/data_file.h"
#include "store/key_index.h"
#include "store/score_history.h"
#include "ui/line_writer.h"
#include "ui/questions.h"
#include "ui/screen.h"
#include "ui/screen_toolkit.h"
#include "ui/wait_key.h"

namespace {

// On a live terminal the progress rows are sent out this often while the club is read.
constexpr long GolfersPerScreenUpdate = 4096;

// True for Enter, false for Esc; every other key is passed over.
bool ConfirmFilter() {
    ClearWorkArea();
    CenterText(2, "F I L T E R   R E C O R D S");
    DrawBox(7, 25, 9, 55);
    return WaitForEnterOrEsc();
}

void ShowChecking(long position) {
    MoveCursor(6, 20);
    WriteText(ScreenOut, "Checking Record Number:");
    WriteNumber(ScreenOut, position);
    EndLine(ScreenOut);
}

void ShowDropped(long dropped) {
    MoveCursor(8, 20);
    WriteText(ScreenOut, "Putting");
    WriteNumber(ScreenOut, dropped);
    WriteText(ScreenOut, "records in ");
    WriteText(ScreenOut, DeletedLogName);
    EndLine(ScreenOut);
}

void ShowKept(long kept) {
    MoveCursor(10, 20);
    WriteText(ScreenOut, DataFileName);
    WriteText(ScreenOut, " now contains");
    WriteNumber(ScreenOut, kept);
    WriteText(ScreenOut, "records");
    EndLine(ScreenOut);
}

// The club read whole: as large as the file.
using ClubBytes = std::vector<std::uint8_t, LargeTableAllocator<std::uint8_t>>;

// Golfers ahead of the one examined whose records are fetched into the cache in advance: key
// order jumps about the file.
constexpr long PrefetchDistance = 8;

const std::uint8_t* RecordOf(const ClubBytes& club, const IndexEntry& entry) {
    if (entry.recordNumber < 1 || entry.recordNumber > DataFileRecordCount())
        throw ProgramFailure("Bad record number: Scores.Ran");
    return club.data() + static_cast<std::size_t>(entry.recordNumber - 1) * RecordLength;
}

// What the new file holds, told by the filtering so the index need not read it back: which
// index positions were kept (in index order they are records 1, 2, ... of the new file) and the
// last of them.
struct KeptGolfers {
    std::vector<bool> positions;  // [1..RecordCount]; [0] unused
    RecordBytes last{};
};

// Asks for the record of an index entry ahead of time; an entry out of range is left for its own
// turn to report.
void PrefetchRecord(const ClubBytes& club, const IndexEntry& entry) {
    if (entry.recordNumber < 1 || entry.recordNumber > DataFileRecordCount())
        return;
    const std::uint8_t* record =
        club.data() + static_cast<std::size_t>(entry.recordNumber - 1) * RecordLength;
    for (long at = 0; at < RecordLength; at += 64)
        __builtin_prefetch(record + at);
    __builtin_prefetch(record + RecordLength - 1);
}

// Adds the club to the old file's checksum and counts its marked records, in the file's order:
// as many log lines as the purge is about to write, unless the index names a record twice or
// not at all. Each block is counted while it is in the cache for its checksum.
long ChecksumAndCountMarked(const ClubBytes& club, RunningChecksum& sum) {
    constexpr std::size_t BlockLength = std::size_t{1024} * RecordLength;
    constexpr std::size_t MarkOffset = PlaceOf(RecordField::Mark).offset;
    long marked = 0;
    for (std::size_t first = 0; first < club.size(); first += BlockLength) {
        const std::size_t length = std::min(BlockLength, club.size() - first);
        AddToChecksum(sum, club.data() + first, length);
        for (std::size_t at = first + MarkOffset; at < first + length; at += RecordLength)
            marked += club[at] == '*' ? 1 : 0;
    }
    return marked;
}

// Where the pass over the index has got to.
struct FilterPass {
    const std::uint8_t* lastKept = nullptr;
    const std::uint8_t* lastDropped = nullptr;
    long dropped = 0;
};

// Every index position is examined once and takes its own record, so a golfer whose key
// stands twice in the file is neither dropped nor written in another's place.
void PassOverIndex(const ClubBytes& club, GolferRecord& record, FilterFile& kept, DeletedLog& log,
                   KeptGolfers& keptGolfers, FilterPass& pass) {
    const long count = RecordCount;
    for (long i = 1; i <= count; ++i) {
        IndexPos = i;
        const std::uint8_t* bytes = RecordOf(club, KeyIndex[static_cast<std::size_t>(i)]);
        if (i + PrefetchDistance <= count)
            PrefetchRecord(club, KeyIndex[static_cast<std::size_t>(i + PrefetchDistance)]);
        // The identity fields tell a kept golfer, whose bytes go over as they stand.
        DecodeRecordHead(bytes, record);
        if (record.Mark[0] != '*') {
            PutFilterRecord(kept, bytes);
            keptGolfers.positions[static_cast<std::size_t>(i)] = true;
            pass.lastKept = bytes;
        } else {
            // The head is in the record already.
            DecodeRecordRounds(bytes, record);
            pass.lastDropped = bytes;
            AddDeletedLine(log, record);
            ++pass.dropped;
        }
        // The progress rows are seen only when the screen goes out, so they are drawn then
        // (and for the last position) rather than once for every golfer.
        if (i % GolfersPerScreenUpdate == 0 || i == count) {
            ShowChecking(i);
            if (pass.dropped > 0)
                ShowDropped(pass.dropped);
            PresentScreen();
        }
    }
}

// The working texts as loading each dropped golfer in turn leaves them: only the last one's
// stay, so only the last one is loaded, however the pass ended.
void LoadWorkFieldsOfLastDropped(const FilterPass& pass) {
    if (pass.lastDropped != nullptr)
        LoadWorkFields(DecodeRecord(pass.lastDropped));
}

// The club is read whole in one go: the golfers are taken in key order, which is not the
// file's order. The old file's proof for the intent record is taken from the same read.
void FilterGolfers(GolferRecord& record, FilterFile& kept, DeletedLog& log,
                   KeptGolfers& keptGolfers, FileProof& oldFile) {
    MoveCursor(8, 20);
    WriteText(ScreenOut, "Putting 0 records in ");
    WriteText(ScreenOut, DeletedLogName);
    EndLine(ScreenOut);
    PresentScreen();
    const long count = RecordCount;
    ClubBytes club(static_cast<std::size_t>(DataFileRecordCount()) * RecordLength);
    ReadRecordBytes(1, DataFileRecordCount(), club.data());
    keptGolfers.positions.assign(static_cast<std::size_t>(count) + 1, false);
    RunningChecksum oldBytes;
    const long marked = ChecksumAndCountMarked(club, oldBytes);
    const std::vector<std::uint8_t>& tail = DataFileTrailingBytes();
    AddToChecksum(oldBytes, tail.data(), tail.size());
    oldFile = ProofOf(oldBytes);
    ReserveDeletedLines(log, marked);
    FilterPass pass;
    try {
        PassOverIndex(club, record, kept, log, keptGolfers, pass);
    } catch (...) {
        LoadWorkFieldsOfLastDropped(pass);
        throw;
    }
    LoadWorkFieldsOfLastDropped(pass);
    if (pass.lastKept != nullptr)
        std::copy(pass.lastKept, pass.lastKept + RecordLength, keptGolfers.last.begin());
    if (count > 0)
        WorkKey = IndexKey(count);  // the key of the last entry examined
    ShowKept(kept.records);
}

void ReplaceDataFile(GolferRecord& record, KeptGolfers& keptGolfers) {
    const PurgePaths paths = ReplacementPathsIn(".");
    FilterFile kept;
    DeletedLog log;
    try {
        ClearWorkArea();
        ClearRecordJournal();
        RemovePurgeLeftOvers(paths);
        CreateFilterFile(paths, kept);
        OpenDeletedLog(log);
        FileProof oldFile;
        FilterGolfers(record, kept, log, keptGolfers, oldFile);
        FinishFilterFile(kept, DataFileTrailingBytes());
        WritePurgeIntent(paths, oldFile, kept, &log);
        WriteDeletedLog(log);
        CloseDataFile();
        SwapInFilterFile(paths);
        SettlePurge(paths);
    } catch (...) {
        UndoUnfinishedPurge(paths, kept, &log);
        throw;
    }
}

// A purge left unsettled must be settled by the secretary first: its intent record is the only
// account of what it did.
bool RefusedWhileUnsettled() {
    const std::string refusal = PurgeRefusal();
    if (refusal.empty())
        return false;
    ClearRegion(21, 23, 1, ScreenColumns);
    CenterText(22, refusal);
    WaitAnyKey();
    return true;
}

}  // namespace

void DeleteMarked(GolferRecord& record) {
    if (!ConfirmFilter() || RefusedWhileUnsettled())
        return;
    TakeDailyCopy();
    KeptGolfers keptGolfers;
    ReplaceDataFile(record, keptGolfers);
    IndexKeptGolfers(keptGolfers.positions, keptGolfers.last);
    CenterText(23, "Press any key to continue...");
    WaitKeyWithClock();
}
