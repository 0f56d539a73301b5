#include "reports/delete_marked.h"

#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <semaphore>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/failure.h"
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

bool PurgeWithoutHelperThreads = false;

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

// Golfers ahead of the one examined whose records are fetched into the cache in advance: key
// order jumps about the file.
constexpr long PrefetchDistance = 8;

constexpr std::size_t MarkOffset = static_cast<std::size_t>(PlaceOf(RecordField::Mark).offset);

const std::uint8_t* RecordOf(const AllRecords& club, const IndexEntry& entry) {
    if (entry.recordNumber < 1 || entry.recordNumber > club.count)
        throw ProgramFailure("Bad record number: Scores.Ran");
    return club.bytes + static_cast<std::size_t>(entry.recordNumber - 1) * RecordLength;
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
void PrefetchRecord(const AllRecords& club, const IndexEntry& entry) {
    if (entry.recordNumber < 1 || entry.recordNumber > club.count)
        return;
    const std::uint8_t* record =
        club.bytes + static_cast<std::size_t>(entry.recordNumber - 1) * RecordLength;
    for (long at = 0; at < RecordLength; at += 64)
        __builtin_prefetch(record + at);
    __builtin_prefetch(record + RecordLength - 1);
}

// ---- The golfers taken in key order, a chunk of index positions at a time ----
//
// Taking a golfer from where its record lies is mostly a wait on memory (key order jumps about
// the file), and writing a chunk of kept records mostly a wait on the kernel. So a second thread
// takes the golfers of each chunk while this one writes the chunk before, and a third proves the
// old file meanwhile. The helpers only read the club and the index and fill chunks of their own;
// every file call, the screen and the program's state stay with this thread, which takes the
// chunks in order. Where no thread can be started, the same steps run one after the other here.

constexpr long PositionsPerChunk = GolfersPerScreenUpdate;
constexpr int ChunksInFlight = 4;

// What one chunk of index positions gives.
struct FilterChunk {
    long first = 0;  // its index positions, first..last
    long last = 0;
    std::vector<std::uint8_t> keptRecords;  // the kept golfers' records, in index order
    std::string logLines;                   // the dropped golfers' lines, in index order
    long dropped = 0;
    const std::uint8_t* lastKept = nullptr;     // the record of the last kept, or null
    const std::uint8_t* lastDropped = nullptr;  // the record of the last dropped, or null
    std::exception_ptr failure;                 // a record the index names that is not there
};

// The golfers of the chunk's positions: a kept golfer's bytes go over as they stand, a dropped
// golfer's line is made with the digits memo of `lines`; the positions kept are set in `kept`.
void TakeChunk(const AllRecords& club, FilterChunk& chunk, DeletedLog& lines,
               std::vector<bool>& kept) {
    chunk.keptRecords.clear();
    chunk.logLines.clear();
    chunk.dropped = 0;
    chunk.lastKept = chunk.lastDropped = nullptr;
    chunk.failure = nullptr;
    try {
        for (long i = chunk.first; i <= chunk.last; ++i) {
            const std::uint8_t* bytes = RecordOf(club, KeyIndex[static_cast<std::size_t>(i)]);
            if (i + PrefetchDistance <= chunk.last)
                PrefetchRecord(club, KeyIndex[static_cast<std::size_t>(i + PrefetchDistance)]);
            // The mark tells a kept golfer, whose bytes go over as they stand.
            if (bytes[MarkOffset] != '*') {
                chunk.keptRecords.insert(chunk.keptRecords.end(), bytes, bytes + RecordLength);
                kept[static_cast<std::size_t>(i)] = true;
                chunk.lastKept = bytes;
            } else {
                AddDeletedLine(lines, DecodeRecord(bytes));
                chunk.lastDropped = bytes;
                ++chunk.dropped;
            }
        }
    } catch (...) {
        chunk.failure = std::current_exception();
    }
    chunk.logLines.swap(lines.pending);
}

// The working texts as loading each dropped golfer in turn leaves them: only the last one's stay.
void LoadWorkFieldsOf(const std::uint8_t* lastDropped) {
    if (lastDropped != nullptr)
        LoadWorkFields(DecodeRecord(lastDropped));
}

// The chunks handed between the thread that takes the golfers and this one: `filled` counts
// chunks ready to be written, `free` chunks ready to be taken again.
struct ChunkRing {
    std::array<FilterChunk, ChunksInFlight> chunks;
    std::counting_semaphore<> filled{0};
    std::counting_semaphore<> free{ChunksInFlight};
    std::atomic<bool> stop{false};
};

struct FilterWork {
    const AllRecords* club = nullptr;
    long count = 0;
    long chunkCount = 0;
    std::vector<bool>* kept = nullptr;
    DeletedLog lines;  // the taking thread's: only its pending text and digits memo are used
    ChunkRing ring;
};

FilterChunk& ChunkNumber(FilterWork& work, long k) {
    FilterChunk& chunk = work.ring.chunks[static_cast<std::size_t>(k % ChunksInFlight)];
    chunk.first = k * PositionsPerChunk + 1;
    chunk.last = std::min(work.count, (k + 1) * PositionsPerChunk);
    return chunk;
}

// Signals sent to the program are left to the thread that runs it; a fault of a helper's own
// still reaches the crash handler.
void LeaveSignalsToTheProgramsThread() {
    sigset_t sent;
    sigfillset(&sent);
    for (const int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
        sigdelset(&sent, fault);
    pthread_sigmask(SIG_BLOCK, &sent, nullptr);
}

void TakeChunks(FilterWork& work) {
    LeaveSignalsToTheProgramsThread();
    for (long k = 0; k < work.chunkCount; ++k) {
        work.ring.free.acquire();
        if (work.ring.stop)
            return;
        FilterChunk& chunk = ChunkNumber(work, k);
        TakeChunk(*work.club, chunk, work.lines, *work.kept);
        work.ring.filled.release();
        if (chunk.failure)
            return;
    }
}

// The marked records of the club, in the file's order: as many log lines as the purge is about
// to make, unless the index names a record twice or not at all.
long CountMarked(const AllRecords& club) {
    if (club.count == 0)
        return 0;  // no bytes held, not even an address
    long marked = 0;
    const std::uint8_t* const end =
        club.bytes + static_cast<std::size_t>(club.count) * RecordLength;
    for (const std::uint8_t* mark = club.bytes + MarkOffset; mark < end; mark += RecordLength)
        marked += *mark == '*' ? 1 : 0;
    return marked;
}

void ProveOldFile(const AllRecords& club, FileProof& proof) {
    RunningChecksum oldBytes;
    AddToChecksum(oldBytes, club.bytes, static_cast<std::size_t>(club.count) * RecordLength);
    const std::vector<std::uint8_t>& tail = DataFileTrailingBytes();
    AddToChecksum(oldBytes, tail.data(), tail.size());
    proof = ProofOf(oldBytes);
}

// The prover's work: the marked records counted first, so this thread can make room for all the
// log lines at once as soon as they are known, then the old file's proof, waited for only by the
// intent record.
struct OldFileWork {
    const AllRecords* club = nullptr;
    long marked = 0;
    std::binary_semaphore counted{0};
    FileProof* proof = nullptr;
};

void CountAndProve(OldFileWork& work) {
    work.marked = CountMarked(*work.club);
    work.counted.release();
    ProveOldFile(*work.club, *work.proof);
}

void CountAndProveOnAHelper(OldFileWork& work) {
    LeaveSignalsToTheProgramsThread();
    CountAndProve(work);
}

// The helper threads, stopped and waited for however this thread leaves the filtering: they
// read the club's mapping, which goes with the filtering.
struct FilterHelpers {
    FilterWork& work;
    std::thread taker;
    std::thread prover;
    ~FilterHelpers() {
        work.ring.stop = true;
        work.ring.free.release(ChunksInFlight);
        if (taker.joinable())
            taker.join();
        if (prover.joinable())
            prover.join();
    }
};

// Every index position is examined once and takes its own record, so a golfer whose key
// stands twice in the file is neither dropped nor written in another's place. The club is
// held whole (store/data_file.h): the golfers are taken in key order, which is not the file's.
void FilterGolfers(GolferRecord& record, FilterFile& kept, DeletedLog& log,
                   KeptGolfers& keptGolfers, FileProof& oldFile) {
    MoveCursor(8, 20);
    WriteText(ScreenOut, "Putting 0 records in ");
    WriteText(ScreenOut, DeletedLogName);
    EndLine(ScreenOut);
    PresentScreen();
    AllRecords club;
    TakeAllRecords(club);
    FilterWork work;
    work.club = &club;
    work.count = RecordCount;
    work.chunkCount = (work.count + PositionsPerChunk - 1) / PositionsPerChunk;
    work.kept = &keptGolfers.positions;
    keptGolfers.positions.assign(static_cast<std::size_t>(work.count) + 1, false);
    OldFileWork old;
    old.club = &club;
    old.proof = &oldFile;
    bool alone = false;  // no helper thread could be started
    {
        FilterHelpers helpers{work, {}, {}};
        try {
            if (PurgeWithoutHelperThreads)
                throw std::system_error(
                    std::make_error_code(std::errc::resource_unavailable_try_again));
            helpers.prover = std::thread(CountAndProveOnAHelper, std::ref(old));
            helpers.taker = std::thread(TakeChunks, std::ref(work));
        } catch (const std::system_error&) {
            alone = true;
        }
        if (alone && helpers.prover.joinable()) {
            helpers.prover.join();
        } else if (alone) {
            CountAndProve(old);
        }
        bool roomMade = false;  // for the log lines, once the marked records are counted
        const std::uint8_t* lastKept = nullptr;
        const std::uint8_t* lastDropped = nullptr;
        long dropped = 0;
        for (long k = 0; k < work.chunkCount; ++k) {
            if (alone) {
                TakeChunk(club, ChunkNumber(work, k), work.lines, keptGolfers.positions);
            } else {
                work.ring.filled.acquire();
            }
            FilterChunk& chunk = work.ring.chunks[static_cast<std::size_t>(k % ChunksInFlight)];
            lastDropped = chunk.lastDropped != nullptr ? chunk.lastDropped : lastDropped;
            if (chunk.failure) {
                // The program ends on this; its working texts are the last dropped golfer's.
                LoadWorkFieldsOf(lastDropped);
                std::rethrow_exception(chunk.failure);
            }
            PutFilterRecords(kept, chunk.keptRecords);
            if (!roomMade && old.counted.try_acquire()) {
                ReserveDeletedLines(log, old.marked);
                roomMade = true;
            }
            log.pending += chunk.logLines;
            dropped += chunk.dropped;
            lastKept = chunk.lastKept != nullptr ? chunk.lastKept : lastKept;
            const long last = chunk.last;
            if (!alone)
                work.ring.free.release();
            // The progress rows are seen only when the screen goes out, so they are drawn then,
            // once a chunk, rather than once for every golfer.
            ShowChecking(last);
            if (dropped > 0)
                ShowDropped(dropped);
            PresentScreen();
        }
        // The record and the working texts end as if each golfer had been decoded in turn: the
        // identity fields of the last one examined over the rounds of the last one dropped, the
        // texts of the last one dropped.
        if (lastDropped != nullptr)
            record = DecodeRecord(lastDropped);
        LoadWorkFieldsOf(lastDropped);
        if (work.count > 0) {
            IndexPos = work.count;
            DecodeRecordHead(RecordOf(club, KeyIndex[static_cast<std::size_t>(work.count)]),
                             record);
            WorkKey = IndexKey(work.count);  // the key of the last entry examined
        }
        if (lastKept != nullptr)
            std::copy(lastKept, lastKept + RecordLength, keptGolfers.last.begin());
    }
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
