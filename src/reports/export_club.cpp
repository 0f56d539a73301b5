#include "reports/export_club.h"

#include "platform/failure.h"
#include "reports/export_columns.h"
#include "reports/output_file.h"
#include "store/data_file.h"
#include "store/file_check.h"

namespace {

// Every field but the first follows a comma (an empty first field leaves the row empty).
void AddField(std::string& row, const std::string& field, bool first) {
    if (!first)
        row += ',';
    if (field.find_first_of(",\"\r\n") == std::string::npos) {
        row += field;
        return;
    }
    row += '"';
    for (const char ch : field) {
        if (ch == '"')
            row += '"';
        row += ch;
    }
    row += '"';
}

std::string HeaderRow() {
    std::string row;
    for (const ExportColumn& column : ExportColumns())
        AddField(row, column.name, &column == &ExportColumns().front());
    return row + "\r\n";
}

std::string GolferRow(const GolferRecord& golfer) {
    std::string row;
    for (const ExportColumn& column : ExportColumns())
        AddField(row, CellText(golfer, column), &column == &ExportColumns().front());
    return row + "\r\n";
}

}  // namespace

std::string CsvRow(const std::vector<std::string>& cells) {
    std::string row;
    for (std::size_t i = 0; i < cells.size(); ++i)
        AddField(row, cells[i], i == 0);
    return row + "\r\n";
}

std::string ClubCsv(const ClubSnapshot& club) {
    std::string csv = HeaderRow();
    for (const long number : KeyOrder(club))
        csv += GolferRow(club.golfers[number - 1]);
    return csv;
}

int ReportExportFindings(const std::string& directory, const std::string& directoryGiven,
                         std::ostream& err) {
    // What a damaged file holds is exported as it stands; each finding says what is wrong, so
    // the secretary does not take the sheet for the whole club.
    ClubCheck check;
    std::string why;
    if (!CheckClubFiles(directory, directoryGiven, check, &why)) {
        err << why << "\n";  // gone or replaced since it was read
        return 1;
    }
    for (const std::string& finding : check.findings)
        err << "fairlow: " << finding << "\n";
    return check.findings.empty() ? 0 : 1;
}

int RunExport(const std::string& directory, const std::string& directoryGiven,
              const ExportTarget& target, std::ostream& out, std::ostream& err) {
    ClubSnapshot club;
    if (!ReadClubForReport(directory, directoryGiven, club, err))
        return 2;
    if (!target.path.empty()) {
        if (const int error = WriteWholeFile(target.path, ClubCsv(club))) {
            err << "fairlow: cannot write " << target.given << ": " << ErrorName(error) << "\n";
            return 1;
        }
    } else {
        out << ClubCsv(club);  // whether it arrived is told for every mode alike
    }
    return ReportExportFindings(directory, directoryGiven, err);
}
