// The names of the files that hold the club, in one place for the store, the safety copy, the
// check and the purge. Where each stands and what it holds is told with the code that writes
// it: the golfer file and its journal in store/data_file.h, the purge's files in
// reports/purge_files.h.
#pragma once

inline constexpr const char* DataFileName = "Scores.Ran";       // the golfer file
inline constexpr const char* RecordJournalName = "Scores.Jnl";  // a golfer's rewrite under way

// The purge's files: its new golfer file, the old file's second name, the lasting log of the
// dropped golfers and the intent record.
inline constexpr const char* FilterFileName = "GolfFILT.DAT";
inline constexpr const char* BackupFileName = "Scores.Bak";
inline constexpr const char* DeletedLogName = "DELETED.seq";
inline constexpr const char* PurgeIntentName = "Purge.Int";
