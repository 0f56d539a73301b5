// A file Fairlow makes for the secretary outside the club (a CSV or a workbook of the export):
// whole under its own name, or not there at all.
//
// It is written under a temporary name beside it (the name with ".tmp" after it), flushed to
// disk, renamed to its own name and the directory flushed, so a reader never meets a file half
// written; a failure at any step removes the temporary file and leaves what stood under the
// name before as it was.
#pragma once

#include <string>
#include <string_view>

// The temporary name a file is written under before it takes its own.
std::string TemporaryNameOf(const std::string& path);

// Writes the bytes as the file at path; 0, or the errno of the step that failed.
int WriteWholeFile(const std::string& path, std::string_view bytes);

// For a file some library wrote under TemporaryNameOf(path): flushes it, renames it to path and
// flushes the directory; 0, or the errno of the step that failed, the temporary file removed.
int SettleWrittenFile(const std::string& path);
