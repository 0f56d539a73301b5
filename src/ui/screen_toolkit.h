// The screen toolkit: the routines every screen uses to centre texts, blank parts of the
// screen, draw frames and boxes, show a boxed message and wait for a key.
//
// The standard frame is a double line around rows 1 to 20 with a title bar on rows 1 to 3;
// row 2 has three compartments: the date (columns 2 to 15), the title (17 to 64) and the time
// (66 to 79). Rows 4 to 19 are the work area, rows 21 to 23 the message and key-help rows, and
// rows 24 and 25 are never written.
#pragma once

#include <cstdint>
#include <string_view>

// Code page 437 bytes of the frame and box characters.
namespace Glyph {
inline constexpr std::uint8_t DoubleTopLeft = 201, DoubleTopRight = 187;
inline constexpr std::uint8_t DoubleBottomLeft = 200, DoubleBottomRight = 188;
inline constexpr std::uint8_t DoubleVertical = 186, DoubleHorizontal = 205;
inline constexpr std::uint8_t DoubleTeeLeft = 204, DoubleTeeRight = 185;
inline constexpr std::uint8_t DoubleTeeDown = 203, DoubleTeeUp = 202;
inline constexpr std::uint8_t SingleTopLeft = 218, SingleTopRight = 191;
inline constexpr std::uint8_t SingleBottomLeft = 192, SingleBottomRight = 217;
inline constexpr std::uint8_t SingleVertical = 179, SingleHorizontal = 196;
inline constexpr std::uint8_t LightShade = 176, FullBlock = 219;
}  // namespace Glyph

void CenterText(int row, std::string_view text);
void ClearRegion(int firstRow, int lastRow, int firstColumn, int width);
void ClearWorkArea();
void DrawBox(int top, int left, int bottom, int right);
void DrawDoubleBox(int top, int left, int bottom, int right);
void DrawScreenFrame();
void DrawBanner(int top, int left, int bottom, int right);
void MessageBox(std::string_view text);

// The welcome screen's free rows, 20 to 22, between the index's report (row 18) and "Press any
// key to continue..." (row 23): every note of the start-up (a new club, a recovery) goes there,
// centred on the first of them still blank, cut to WelcomeNoteWidth columns.
inline constexpr int WelcomeNoteWidth = 80;
void ShowWelcomeNote(std::string_view text);
void WaitAnyKey();
void ScoreCountError();
