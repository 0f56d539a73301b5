#include "reports/export_workbook.h"

#include <fcntl.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>

#include "platform/failure.h"
#include "platform/file_io.h"
#include "reports/export_log.h"
#include "reports/output_file.h"

namespace {

constexpr double NarrowestColumn = 6;
constexpr double WidestColumn = 60;  // a longer text wraps out of sight rather than widen

// The formats every sheet shares, owned by the workbook.
struct SheetFormats {
    lxw_format* header = nullptr;
    lxw_format* date = nullptr;
};

// The width of a text in a spreadsheet's character widths: one for each character, whatever
// its UTF-8 length.
double TextWidth(const std::string& text) {
    return static_cast<double>(std::count_if(text.begin(), text.end(), [](char ch) {
        return (static_cast<unsigned char>(ch) & 0xC0) != 0x80;
    }));
}

// The whole text as a finite number, or nothing ("nan", "12abc" and "" are no numbers).
bool ReadNumber(const std::string& text, double& value) {
    if (text.empty())
        return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && std::isfinite(value);
}

bool ReadIsoDate(const std::string& text, lxw_datetime& date) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return false;
    int parts[3] = {0, 0, 0};
    const std::size_t starts[3] = {0, 5, 8}, lengths[3] = {4, 2, 2};
    for (int i = 0; i < 3; ++i) {
        const char* first = text.data() + starts[i];
        const auto [end, error] = std::from_chars(first, first + lengths[i], parts[i]);
        if (error != std::errc() || end != first + lengths[i])
            return false;
    }
    // A spreadsheet's dates start in 1900.
    if (parts[0] < 1900 || parts[1] < 1 || parts[1] > 12 || parts[2] < 1 || parts[2] > 31)
        return false;
    date = {parts[0], parts[1], parts[2], 0, 0, 0};
    return true;
}

// One cell as its kind has it; a text that is not what its kind expects stays text.
void WriteCell(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t column, const std::string& text,
               CellKind kind, const SheetFormats& formats) {
    if (text.empty())
        return;
    double number = 0;
    lxw_datetime date{};
    if (kind == CellKind::Number && ReadNumber(text, number))
        worksheet_write_number(sheet, row, column, number, nullptr);
    else if (kind == CellKind::IsoDate && ReadIsoDate(text, date))
        worksheet_write_datetime(sheet, row, column, &date, formats.date);
    else
        worksheet_write_string(sheet, row, column, text.c_str(), nullptr);
}

// A sheet's header row, frozen and filtered over the rows below; the widths start from the
// header's.
std::vector<double> StartSheet(lxw_worksheet* sheet, const std::vector<std::string>& header,
                               std::size_t rows, const SheetFormats& formats) {
    std::vector<double> widths;
    for (std::size_t c = 0; c < header.size(); ++c) {
        worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(c), header[c].c_str(),
                               formats.header);
        widths.push_back(TextWidth(header[c]) + 2);  // room for the filter's button
    }
    worksheet_freeze_panes(sheet, 1, 0);
    if (!header.empty()) {
        worksheet_autofilter(sheet, 0, 0, static_cast<lxw_row_t>(rows),
                             static_cast<lxw_col_t>(header.size() - 1));
    }
    return widths;
}

void SizeColumns(lxw_worksheet* sheet, const std::vector<double>& widths) {
    for (std::size_t c = 0; c < widths.size(); ++c) {
        const double width = std::clamp(widths[c] + 1, NarrowestColumn, WidestColumn);
        worksheet_set_column(sheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), width,
                             nullptr);
    }
}

void WriteGolfersSheet(lxw_worksheet* sheet, const ClubSnapshot& club,
                       const SheetFormats& formats) {
    const std::vector<ExportColumn>& columns = ExportColumns();
    std::vector<std::string> header;
    for (const ExportColumn& column : columns)
        header.push_back(column.name);
    std::vector<double> widths = StartSheet(sheet, header, club.golfers.size(), formats);
    lxw_row_t row = 1;
    for (const long number : KeyOrder(club)) {
        const GolferRecord& golfer = club.golfers[static_cast<std::size_t>(number - 1)];
        for (std::size_t c = 0; c < columns.size(); ++c) {
            const std::string text = CellText(golfer, columns[c]);
            WriteCell(sheet, row, static_cast<lxw_col_t>(c), text, columns[c].kind, formats);
            widths[c] = std::max(widths[c], TextWidth(text));
        }
        ++row;
    }
    SizeColumns(sheet, widths);
}

void WriteRowsSheet(lxw_worksheet* sheet, const SheetRows& table, const SheetFormats& formats) {
    std::vector<double> widths = StartSheet(sheet, table.header, table.rows.size(), formats);
    lxw_row_t row = 1;
    for (const std::vector<std::string>& cells : table.rows) {
        for (std::size_t c = 0; c < cells.size() && c < table.header.size(); ++c) {
            const CellKind kind = c < table.kinds.size() ? table.kinds[c] : CellKind::Text;
            WriteCell(sheet, row, static_cast<lxw_col_t>(c), cells[c], kind, formats);
            widths[c] = std::max(widths[c], TextWidth(cells[c]));
        }
        ++row;
    }
    SizeColumns(sheet, widths);
}

// The log as --export-log reads it: its columns and kinds, its rows after the header.
bool ReadLogSheet(const std::string& directory, SheetRows& sheet,
                  std::vector<std::string>& problems, std::string* why) {
    std::vector<std::vector<std::string>> rows;
    if (!ReadDeletedLogRows(directory, rows, problems, why))
        return false;
    for (const ExportColumn& column : DeletedLogColumns()) {
        sheet.header.push_back(column.name);
        sheet.kinds.push_back(column.kind);
    }
    if (!rows.empty())
        sheet.rows.assign(rows.begin() + 1, rows.end());
    return true;
}

}  // namespace

bool IsWorkbookName(const std::string& path) {
    return path.size() > 5 && path.compare(path.size() - 5, 5, ".xlsx") == 0;
}

int RunWorkbookExport(const std::string& directory, const std::string& directoryGiven,
                      const ExportTarget& target, std::ostream& err) {
    ClubSnapshot club;
    if (!ReadClubForReport(directory, directoryGiven, club, err))
        return 2;
    SheetRows log;
    std::vector<std::string> problems;
    std::string why;
    if (!ReadLogSheet(directory, log, problems, &why)) {
        err << why << "\n";
        return 2;
    }
    if (const int error = WriteClubWorkbook(target.path, club, log)) {
        err << "fairlow: cannot write " << target.given << ": " << ErrorName(error) << "\n";
        return 1;
    }
    for (const std::string& problem : problems)
        err << "fairlow: " << problem << "\n";
    const int findings = ReportExportFindings(directory, directoryGiven, err);
    return problems.empty() ? findings : 1;
}

int WriteClubWorkbook(const std::string& path, const ClubSnapshot& club, const SheetRows& log) {
    const std::string temporary = TemporaryNameOf(path);
    // The temporary file is made here first, so a folder that is missing or cannot be written
    // is one line of ours rather than the library's own message.
    int fd = -1;
    if (const int error =
            TryOpen(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644, fd))
        return error;
    if (const int error = TryClose(fd)) {
        TryUnlink(temporary.c_str());
        return error;
    }
    // Constant memory: each row goes out to the library's temporary file as it is written, so a
    // club of 100,000 golfers does not sit in memory as cells.
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    errno = 0;
    lxw_workbook* workbook = workbook_new_opt(temporary.c_str(), &options);
    if (workbook == nullptr) {
        const int error = errno != 0 ? errno : ENOMEM;
        TryUnlink(temporary.c_str());
        return error;
    }
    SheetFormats formats;
    formats.header = workbook_add_format(workbook);
    format_set_bold(formats.header);
    formats.date = workbook_add_format(workbook);
    format_set_num_format(formats.date, "yyyy-mm-dd");
    WriteGolfersSheet(workbook_add_worksheet(workbook, "Golfers"), club, formats);
    WriteRowsSheet(workbook_add_worksheet(workbook, "Deleted"), log, formats);
    errno = 0;
    if (workbook_close(workbook) != LXW_NO_ERROR) {
        const int error = errno != 0 ? errno : EIO;
        TryUnlink(temporary.c_str());
        return error;
    }
    return SettleWrittenFile(path);
}
