// The text screen's sizes, which every layer takes from here: the 800 x 600 screen at 16
// bits, its pages, the 8 x 16 cells and the 100 x 37 grid they make.
#pragma once

namespace screen {

constexpr int ScreenWidth = 800;
constexpr int ScreenHeight = 600;
constexpr int ScreenDepth = 16;
constexpr int PagePixels = ScreenWidth * ScreenHeight;
constexpr int PageCount = 4;

constexpr int CellWidth = 8;
constexpr int CellHeight = 16;
constexpr int GridColumns = ScreenWidth / CellWidth;  // 100
constexpr int GridRows = ScreenHeight / CellHeight;   // 37; the 8 lines below them stay unused

}  // namespace screen
