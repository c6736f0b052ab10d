// grid_layout.h — the layout file ".grd": the browser's window, colours and columns in the
// window-definition form, written and read back.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "data/views/grid_view.h"

namespace telun::data::views {

// Colour slots of the layout's colour line.
enum GridColour : int {
  kColourCells = 0, kColourCurrent, kColourHeadings, kColourFrame, kColourFixed, kColourEdit, kColourDeleted,
  kColourStatus, kGridColours
};

struct GridLayout {
  std::vector<int> styles = {1};               // window style codes
  int left = 0, top = 0, width = 0, height = 0;  // tenths of a cell (0: to the screen's edge)
  std::uint16_t attribute = 0, frame_attribute = 0;
  std::string heading, footer;                 // internal text
  std::array<std::uint16_t, kGridColours> colours{};  // 0: the built-in colour
  int fixed = 0;
  bool negated = false;
  std::string user_condition;
  std::vector<GridColumn> columns;
};

// The file's text (internal bytes, CR LF line ends).
std::string layout_text(const GridLayout& layout);
// Parses a layout; columns whose field the structure lacks are dropped, fields the layout
// does not name are added hidden at the end. False when the text is no layout.
bool parse_layout(const std::string& text, const Structure& s, GridLayout& out);

// Reads and writes the file; a failed write keeps the old layout whole.
bool read_layout_file(const std::string& host_path, const Structure& s, GridLayout& out);
bool write_layout_file(const std::string& host_path, const GridLayout& layout);

}  // namespace telun::data::views
