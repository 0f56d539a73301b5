#include "print/pdf_sheets.h"

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <new>

#include "platform/failure.h"
#include "platform/file_io.h"
#include "text/cp437.h"

namespace {

constexpr double PointsPerMillimetre = 72.0 / 25.4;
constexpr double QuarterInch = 18.0;
constexpr const char* FontFamily = "DejaVu Sans Mono";

// ---- Paper ----

PaperSize WithQuarterInchMargins(double width, double height) {
    return {width, height, QuarterInch, QuarterInch, QuarterInch, QuarterInch};
}

// The locale gives its paper in whole millimetres; a paper known by its exact size in points
// (Letter is 8.5 by 11 inches, 216 by 279 mm rounded) is taken at that size.
PaperSize PaperOfMillimetres(double width, double height) {
    struct KnownPaper {
        double widthMm, heightMm, widthPt, heightPt;
    };
    static const KnownPaper known[] = {
        {210, 297, 210 * PointsPerMillimetre, 297 * PointsPerMillimetre},  // A4
        {215.9, 279.4, 612, 792},                                          // Letter
        {215.9, 355.6, 612, 1008},                                         // Legal
    };
    for (const KnownPaper& paper : known) {
        if (std::abs(width - paper.widthMm) < 1 && std::abs(height - paper.heightMm) < 1) {
            width = paper.widthPt / PointsPerMillimetre;
            height = paper.heightPt / PointsPerMillimetre;
        }
    }
    return WithQuarterInchMargins(width * PointsPerMillimetre, height * PointsPerMillimetre);
}

// ---- Lines and sheets ----

// The printed lines of some printer bytes: a line ends at LF, and the CR before it is the
// printer's carriage return, not a character. A last line without its line end still counts.
std::vector<std::string> PrintedLines(std::string_view bytes) {
    std::vector<std::string> lines;
    while (!bytes.empty()) {
        const std::size_t end = bytes.find('\n');
        std::string_view line = bytes.substr(0, end);
        if (end != std::string_view::npos && !line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // A line the printer would have wrapped (only a printer file from elsewhere has one)
        // goes on to the next line rather than off the paper.
        do {
            lines.emplace_back(line.substr(0, SheetColumnCapacity));
            line.remove_prefix(std::min(line.size(), std::size_t(SheetColumnCapacity)));
        } while (!line.empty());
        if (end == std::string_view::npos)
            break;
        bytes.remove_prefix(end + 1);
    }
    return lines;
}

// Adds the lines to the sheets, at most `perSheet` lines to a sheet.
void AddSheets(const std::vector<std::string>& lines, std::size_t perSheet,
               std::vector<SheetLines>& sheets) {
    for (std::size_t first = 0; first < lines.size(); first += perSheet) {
        const std::size_t last = std::min(lines.size(), first + perSheet);
        sheets.emplace_back(lines.begin() + static_cast<std::ptrdiff_t>(first),
                            lines.begin() + static_cast<std::ptrdiff_t>(last));
    }
}

// ---- The font ----

cairo_font_face_t* monospacedFace = nullptr;  // DejaVu Sans Mono, found once per process

// The font as fontconfig finds it; a stand-in that fontconfig offers instead has other widths
// and lacks glyphs, so only the font itself will do.
cairo_font_face_t* MonospacedFace() {
    if (monospacedFace != nullptr)
        return monospacedFace;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(FontFamily));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    FcChar8* family = nullptr;
    const bool found = match != nullptr &&
                       FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch &&
                       std::string_view(reinterpret_cast<const char*>(family)) == FontFamily;
    if (!found) {
        if (match != nullptr)
            FcPatternDestroy(match);
        throw ProgramFailure(std::string("Font not found: ") + FontFamily);
    }
    monospacedFace = cairo_ft_font_face_create_for_pattern(match);
    FcPatternDestroy(match);
    return monospacedFace;
}

// Unhinted: every column exactly one advance wide, at any type size.
cairo_font_options_t* UnhintedOptions() {
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    return options;
}

struct FontMetrics {
    double advance, ascent, descent;  // per point of type size
};

FontMetrics MeasureFont() {
    // Measured large, so the font's rounding to its grid is negligible, then scaled to 1 point.
    constexpr double MeasureSize = 1000.0;
    cairo_matrix_t size, identity;
    cairo_matrix_init_scale(&size, MeasureSize, MeasureSize);
    cairo_matrix_init_identity(&identity);
    cairo_font_options_t* options = UnhintedOptions();
    cairo_scaled_font_t* font =
        cairo_scaled_font_create(MonospacedFace(), &size, &identity, options);
    cairo_font_extents_t extents;
    cairo_scaled_font_extents(font, &extents);
    cairo_text_extents_t zero;
    cairo_scaled_font_text_extents(font, "0", &zero);
    cairo_scaled_font_destroy(font);
    cairo_font_options_destroy(options);
    return {zero.x_advance / MeasureSize, extents.ascent / MeasureSize,
            extents.descent / MeasureSize};
}

const std::array<std::string, 256>& Utf8Glyphs() {
    static const std::array<std::string, 256> glyphs = [] {
        std::array<std::string, 256> table;
        for (int byte = 0; byte < 256; ++byte)
            AppendUtf8(table[byte], Cp437Glyph(static_cast<std::uint8_t>(byte)));
        return table;
    }();
    return glyphs;
}

bool IsBlank(char byte) {
    return byte == ' ' || byte == '\0';
}

// ---- Drawing ----

constexpr std::size_t FileWriteSize = 1 << 16;  // bytes gathered for one write to the file

// cairo's page dictionaries each carry this group, written the same way on every page.
constexpr std::string_view PageGroup =
    "   /Group <<\n"
    "      /Type /Group\n"
    "      /S /Transparency\n"
    "      /I true\n"
    "      /CS /DeviceRGB\n"
    "   >>\n";

// Writes what is final of the pending bytes, or all of them at the PDF's end.
void WritePending(PdfSink& sink, bool atEnd) {
    std::size_t ready = BlankPageGroups(sink.pending);
    if (atEnd)
        ready = sink.pending.size();
    if (sink.error == 0 && ready > 0)
        sink.error = TryWriteAll(sink.fd, sink.pending.data(), ready);
    sink.pending.erase(0, ready);
}

cairo_status_t WriteToSink(void* closure, const unsigned char* data, unsigned int length) {
    PdfSink& sink = *static_cast<PdfSink*>(closure);
    if (sink.error != 0)
        return CAIRO_STATUS_WRITE_ERROR;
    // No exception may cross cairo's C frames.
    try {
        std::string& bytes = sink.memory != nullptr ? *sink.memory : sink.pending;
        bytes.append(reinterpret_cast<const char*>(data), length);
    } catch (const std::bad_alloc&) {
        sink.error = ENOMEM;
        return CAIRO_STATUS_NO_MEMORY;
    }
    if (sink.memory == nullptr && sink.pending.size() >= FileWriteSize)
        WritePending(sink, false);
    return sink.error == 0 ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

// The font's glyph for each code page 437 byte, looked up once per PDF.
using GlyphTable = std::array<unsigned long, 256>;

GlyphTable GlyphsOf(cairo_scaled_font_t* font) {
    GlyphTable table{};
    for (int byte = 0; byte < 256; ++byte) {
        cairo_glyph_t* glyphs = nullptr;
        int count = 0;
        const std::string& utf8 = Utf8Glyphs()[byte];
        if (cairo_scaled_font_text_to_glyphs(font, 0, 0, utf8.c_str(), -1, &glyphs, &count, nullptr,
                                             nullptr, nullptr) == CAIRO_STATUS_SUCCESS &&
            count == 1)
            table[byte] = glyphs[0].index;
        cairo_glyph_free(glyphs);
    }
    return table;
}

// Draws one printed line: the text from its first to its last non-blank byte, each byte its
// glyph in its own column, so the blanks between the words keep their widths.
void DrawLine(cairo_t* cr, const GlyphTable& glyphTable, const std::string& line, double left,
              double baseline, double advance, std::vector<cairo_glyph_t>& glyphs) {
    const auto first = std::find_if_not(line.begin(), line.end(), IsBlank);
    if (first == line.end())
        return;
    const auto last = std::find_if_not(line.rbegin(), line.rend(), IsBlank).base();
    glyphs.clear();
    for (auto byte = first; byte != last; ++byte) {
        const double x = left + static_cast<double>(byte - line.begin()) * advance;
        glyphs.push_back({glyphTable[static_cast<unsigned char>(*byte)], x, baseline});
    }
    cairo_show_glyphs(cr, glyphs.data(), static_cast<int>(glyphs.size()));
}

// Lines on the fullest sheet, and never fewer than a sheet is sized for.
int LongestSheet(const std::vector<SheetLines>& sheets) {
    std::size_t longest = SheetLineCapacity;
    for (const SheetLines& sheet : sheets)
        longest = std::max(longest, sheet.size());
    return static_cast<int>(longest);
}

void DrawSheet(cairo_t* cr, const GlyphTable& glyphTable, const SheetLines& sheet,
               const PaperSize& paper, const TypeLayout& type) {
    std::vector<cairo_glyph_t> glyphs;
    // The 80 columns stand in the middle of the printable width; the first line at its top.
    const double printable = paper.width - paper.left - paper.right;
    const double left = paper.left + (printable - SheetColumnCapacity * type.advance) / 2;
    for (std::size_t i = 0; i < sheet.size(); ++i) {
        const double baseline = paper.top + type.ascent + static_cast<double>(i) * type.pitch;
        DrawLine(cr, glyphTable, sheet[i], left, baseline, type.advance, glyphs);
    }
    cairo_show_page(cr);
}

}  // namespace

PaperSize A4Paper() {
    return WithQuarterInchMargins(210 * PointsPerMillimetre, 297 * PointsPerMillimetre);
}

PaperSize LocalePaper() {
    locale_t paperLocale = newlocale(LC_PAPER_MASK, "", static_cast<locale_t>(nullptr));
    if (paperLocale == static_cast<locale_t>(nullptr))
        return A4Paper();
    // The paper items are numbers (millimetres) that nl_langinfo hands back in place of a text.
    const auto millimetres = [&](nl_item item) {
        const auto word = reinterpret_cast<std::uintptr_t>(nl_langinfo_l(item, paperLocale));
        return static_cast<double>(word & 0xFFFFFFFFu);
    };
    const double height = millimetres(_NL_PAPER_HEIGHT);
    const double width = millimetres(_NL_PAPER_WIDTH);
    freelocale(paperLocale);
    if (width <= 0 || height <= 0)
        return A4Paper();
    return PaperOfMillimetres(width, height);
}

std::vector<SheetLines> SheetsOfJob(const PrintJob& job) {
    std::vector<SheetLines> sheets;
    const std::string_view bytes = job.bytes;
    std::size_t pageStart = 0;
    for (const std::size_t pageEnd : job.pageEnds) {
        if (pageEnd <= pageStart || pageEnd > bytes.size())
            continue;
        AddSheets(PrintedLines(bytes.substr(pageStart, pageEnd - pageStart)), LongestSheetLines,
                  sheets);
        pageStart = pageEnd;
    }
    AddSheets(PrintedLines(bytes.substr(pageStart)), ContinuousPageLines, sheets);
    return sheets;
}

std::vector<SheetLines> SheetsOfStream(std::string_view bytes) {
    std::vector<SheetLines> sheets;
    AddSheets(PrintedLines(bytes), ContinuousPageLines, sheets);
    return sheets;
}

TypeLayout LayoutFor(const PaperSize& paper, int lines) {
    static const FontMetrics font = MeasureFont();
    const double width = paper.width - paper.left - paper.right;
    const double pitch = (paper.height - paper.top - paper.bottom) / std::max(lines, 1);
    // Lines of type as tall as the font's ascent and descent never touch one another.
    const double size = std::min(width / (SheetColumnCapacity * font.advance),
                                 pitch / (font.ascent + font.descent));
    return {size, pitch, size * font.advance, size * font.ascent};
}

int DrawPdf(const std::vector<SheetLines>& sheets, const PaperSize& paper, const std::string& title,
            PdfSink& sink) {
    const TypeLayout type = LayoutFor(paper, LongestSheet(sheets));
    cairo_surface_t* surface =
        cairo_pdf_surface_create_for_stream(WriteToSink, &sink, paper.width, paper.height);
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, title.c_str());
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "Fairlow");
    cairo_t* cr = cairo_create(surface);
    cairo_set_font_face(cr, MonospacedFace());
    cairo_font_options_t* options = UnhintedOptions();
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
    cairo_set_font_size(cr, type.size);
    cairo_set_source_rgb(cr, 0, 0, 0);
    const GlyphTable glyphTable = GlyphsOf(cairo_get_scaled_font(cr));
    for (const SheetLines& sheet : sheets) {
        DrawSheet(cr, glyphTable, sheet, paper, type);
        if (sink.error != 0)
            break;  // the disk is full: the rest would fail the same way
    }
    if (sheets.empty())
        cairo_show_page(cr);  // a PDF has at least one sheet, here an empty one
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    const cairo_status_t status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    if (sink.memory == nullptr)
        WritePending(sink, true);
    else
        BlankPageGroups(*sink.memory);
    if (sink.error != 0)
        return sink.error;
    if (status != CAIRO_STATUS_SUCCESS)
        throw ProgramFailure(std::string("PDF not drawn: ") + cairo_status_to_string(status));
    return 0;
}

std::size_t BlankPageGroups(std::string& bytes) {
    for (std::size_t at = bytes.find(PageGroup); at != std::string::npos;
         at = bytes.find(PageGroup, at + PageGroup.size()))
        bytes.replace(at, PageGroup.size(), PageGroup.size(), ' ');
    // The start of a group may stand at the very end, its rest still to come.
    return bytes.size() - std::min(bytes.size(), PageGroup.size() - 1);
}

std::string ReportTitle(ReportKind report) {
    switch (report) {
        case ReportKind::Record:
            return "Fairlow golfer record";
        case ReportKind::ClubList:
            return "Fairlow club list";
        case ReportKind::FirstTee:
            return "Fairlow first tee schedule";
        case ReportKind::TwoTee:
            return "Fairlow first and tenth tee schedule";
        case ReportKind::Shotgun:
            return "Fairlow shotgun schedule";
    }
    return "Fairlow report";
}

std::string ReportFileWord(ReportKind report) {
    switch (report) {
        case ReportKind::Record:
            return "record";
        case ReportKind::ClubList:
            return "club-list";
        case ReportKind::FirstTee:
            return "first-tee";
        case ReportKind::TwoTee:
            return "two-tee";
        case ReportKind::Shotgun:
            return "shotgun";
    }
    return "report";
}

void ReleasePdfFonts() {
    if (monospacedFace != nullptr)
        cairo_font_face_destroy(monospacedFace);
    monospacedFace = nullptr;
    cairo_debug_reset_static_data();
    FcFini();
}
