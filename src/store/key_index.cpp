#include "store/key_index.h"

#include <algorithm>
#include <cstring>

#include "platform/platform.h"
#include "store/data_file.h"
#include "ui/line_writer.h"
#include "ui/screen.h"
#include "ui/screen_toolkit.h"

std::vector<IndexEntry> KeyIndex(1);
long RecordCount = 0;
long IndexPos = 0;

void ResetKeyIndex() {
    KeyIndex.assign(1, IndexEntry{});
    RecordCount = 0;
    IndexPos = 0;
}

namespace {

// Unsigned byte order of two padded keys.
bool KeyLess(const IndexEntry& a, const IndexEntry& b) {
    return std::memcmp(a.keyName.data(), b.keyName.data(), a.keyName.size()) < 0;
}

std::string_view TrimmedKey(const IndexEntry& entry) {
    std::string_view key(entry.keyName.data(), entry.keyName.size());
    const std::size_t end = key.find_last_not_of(' ');
    return end == std::string_view::npos ? std::string_view{} : key.substr(0, end + 1);
}

// Byte order of texts as unsigned characters, a beginning counting as the smaller.
int CompareText(std::string_view a, std::string_view b) {
    const std::size_t common = std::min(a.size(), b.size());
    const int order = common == 0 ? 0 : std::memcmp(a.data(), b.data(), common);
    if (order != 0)
        return order;
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool BeginsWith(std::string_view key, std::string_view prefix) {
    return key.size() >= prefix.size() && key.substr(0, prefix.size()) == prefix;
}

// Records are read in blocks of this many, so building the index of a large club file costs a
// few reads rather than one per golfer.
constexpr long RecordsPerRead = 4096;

void ReportIndexBuilt() {
    ClearRegion(18, 18, 6, 70);
    MoveCursor(18, 20);
    WriteNumber(ScreenOut, RecordCount);
    WriteText(ScreenOut, "records have been sorted and indexed");
}

// Row 18 while the index is built, with the cursor as a full block right after the text as a
// busy sign.
void ShowIndexBuilding() {
    CenterText(18, "Sorting by Key Name and building the index...");
    MoveCursor(18, 63);
    ShowCursor(true);
    SetCursorShape(0, 13);
    PresentScreen();
}

void ShowNoRecords() {
    CenterText(18, "There are no records in the Scores.Ran file");
}

// The cursor's usual shape again once the index stands.
void EndIndexReport() {
    ShowCursor(true);
    SetCursorShape(11, 13);
}

// Every record's (record number, key name) in file order; RecordBuffer takes the last record.
void ReadIndexEntries() {
    KeyIndex.reserve(static_cast<std::size_t>(RecordCount) + 1);
    std::vector<std::uint8_t> block;
    for (long first = 1; first <= RecordCount; first += RecordsPerRead) {
        const long count = std::min(RecordsPerRead, RecordCount - first + 1);
        ReadRecordBytes(first, count, block);
        for (long i = 0; i < count; ++i) {
            IndexEntry entry;
            entry.recordNumber = first + i;
            std::memcpy(entry.keyName.data(), block.data() + i * RecordLength,
                        entry.keyName.size());
            KeyIndex.push_back(entry);
        }
    }
    RecordBuffer = DecodeRecord(block.data() + (block.size() - RecordLength));
}

// Takes the dropped entries out of the index in place, so no second index is ever held, and
// numbers the kept ones as the new file does; returns how many were kept.
long KeepIndexEntries(const std::vector<bool>& keptPositions) {
    long kept = 0;
    for (long pos = 1; pos <= RecordCount; ++pos) {
        if (!keptPositions[static_cast<std::size_t>(pos)])
            continue;
        ++kept;
        IndexEntry& entry = KeyIndex[static_cast<std::size_t>(kept)];
        entry.keyName = KeyIndex[static_cast<std::size_t>(pos)].keyName;
        entry.recordNumber = kept;
    }
    return kept;
}

long CountKept(const std::vector<bool>& keptPositions) {
    return static_cast<long>(std::count(keptPositions.begin(), keptPositions.end(), true));
}

}  // namespace

void BuildKeyIndex() {
    OpenDataFile();
    RecordCount = DataFileRecordCount();
    KeyIndex.assign(1, IndexEntry{});
    if (RecordCount == 0) {
        ShowNoRecords();
    } else {
        ShowIndexBuilding();
        ReadIndexEntries();
        SortKeyIndex();
        ReportIndexBuilt();
    }
    EndIndexReport();
}

void IndexKeptGolfers(const std::vector<bool>& keptPositions, const RecordBytes& lastKept) {
    OpenDataFile();
    // The file's length is the one thing read of it: it must hold exactly the kept golfers.
    if (keptPositions.size() != static_cast<std::size_t>(RecordCount) + 1 ||
        DataFileRecordCount() != CountKept(keptPositions)) {
        BuildKeyIndex();
        return;
    }
    if (DataFileRecordCount() == 0) {
        RecordCount = 0;
        KeyIndex.assign(1, IndexEntry{});
        ShowNoRecords();
    } else {
        ShowIndexBuilding();
        RecordCount = KeepIndexEntries(keptPositions);
        SortKeyIndex();  // the kept entries are in order already: this only checks it
        RecordBuffer = DecodeRecord(lastKept.data());
        ReportIndexBuilt();
    }
    EndIndexReport();
}

void SortKeyIndex() {
    KeyIndex.resize(static_cast<std::size_t>(RecordCount) + 1);
    const auto first = KeyIndex.begin() + 1;
    const auto last = KeyIndex.end();
    if (last - first < 2)
        return;
    // An addition leaves only the last entry out of place: move it in rather than sort again.
    if (std::is_sorted(first, last - 1, KeyLess)) {
        const auto place = std::upper_bound(first, last - 1, *(last - 1), KeyLess);
        std::rotate(place, last - 1, last);
        return;
    }
    // A merge sort, not a diminishing-gap exchange sort: the exchange passes can grow with the
    // square of the count on a 100,000-golfer file. Distinct keys end in the same order either
    // way; equal keys, which the screens never create, keep their file order.
    std::stable_sort(first, last, KeyLess);
}

void AddIndexEntry(long recordNumber, const std::array<char, 20>& keyName) {
    IndexEntry entry;
    entry.recordNumber = recordNumber;
    entry.keyName = keyName;
    KeyIndex.resize(static_cast<std::size_t>(RecordCount) + 1);
    KeyIndex.push_back(entry);
    ++RecordCount;
    SortKeyIndex();
}

long ChangeIndexKey(long pos, const std::array<char, 20>& keyName) {
    const auto first = KeyIndex.begin() + 1;
    const auto last = KeyIndex.begin() + RecordCount + 1;
    const auto entry = KeyIndex.begin() + pos;
    entry->keyName = keyName;
    // Every other entry is still in order, so the changed one only has to move to its place.
    if (entry + 1 != last && KeyLess(*(entry + 1), *entry)) {
        const auto place = std::upper_bound(entry + 1, last, *entry, KeyLess);
        std::rotate(entry, entry + 1, place);
        return (place - 1) - KeyIndex.begin();
    }
    const auto place = std::upper_bound(first, entry, *entry, KeyLess);
    std::rotate(place, entry, entry + 1);
    return place - KeyIndex.begin();
}

std::string IndexKey(long pos) {
    return std::string(TrimmedKey(KeyIndex[static_cast<std::size_t>(pos)]));
}

void LoadIndexedRecord(long pos, GolferRecord& record) {
    ReadRecord(KeyIndex[static_cast<std::size_t>(pos)].recordNumber, record);
    IndexPos = pos;
}

void WriteIndexedRecord(const GolferRecord& record) {
    WriteRecord(KeyIndex[static_cast<std::size_t>(IndexPos)].recordNumber, record);
}

bool FindKeyPrefix(std::string_view prefix, GolferRecord& record) {
    long lo = 1;
    long hi = RecordCount;
    long mid = 0;
    bool hit = false;
    while (lo <= hi) {
        mid = (lo + hi) / 2;
        const std::string_view key = TrimmedKey(KeyIndex[static_cast<std::size_t>(mid)]);
        if (BeginsWith(key, prefix)) {
            hit = true;
            break;
        }
        if (CompareText(prefix, key) > 0) {
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    if (!hit)
        return false;
    // The keys that begin with the prefix stand together; find the first of them by halving.
    const auto begin = KeyIndex.begin() + 1;
    const auto first = std::partition_point(
        begin, KeyIndex.begin() + mid,
        [&](const IndexEntry& e) { return !BeginsWith(TrimmedKey(e), prefix); });
    LoadIndexedRecord(first - KeyIndex.begin(), record);
    return true;
}

long ExactKeyPosition(std::string_view key) {
    long lo = 1;
    long hi = RecordCount;
    while (lo <= hi) {
        const long mid = (lo + hi) / 2;
        const int order = CompareText(key, TrimmedKey(KeyIndex[static_cast<std::size_t>(mid)]));
        if (order == 0)
            return mid;
        if (order > 0) {
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    return 0;
}

bool FindExactKey(std::string_view key, GolferRecord& record) {
    const long pos = ExactKeyPosition(key);
    if (pos == 0)
        return false;
    LoadIndexedRecord(pos, record);
    return true;
}
