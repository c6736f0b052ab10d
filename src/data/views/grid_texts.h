// grid_texts.h — the browser's six text tables (built in, or replaced from the file "grd4")
// and its menu text (built in, or read from "grdmen").
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace telun::data::views {

// The tables, in the order "grd4" holds them.
enum class TextTable : int { messages = 0, titles, info, compare, statistics, prompts };
inline constexpr int kTextTables = 6;

// Items of each table (1-based numbers, as "grd4" numbers them).
namespace msg {
inline constexpr int kCannotHideAll = 1, kNoHidden = 2, kNoMatch = 3, kDiscardChanges = 4, kDeleteRecord = 5,
                     kSaveLayout = 6, kSaveToRda = 7, kNoXmlWrite = 8, kGlobalNegation = 9, kNoRecords = 10,
                     kGlobalFailed = 11, kCannotWrite = 12, kUserFailed = 13, kWriteRecord = 14, kChangedElsewhere = 15,
                     kRestoreRecord = 16, kReadOnly = 17, kLayoutSaved = 18, kWrittenTo = 19, kCopied = 20,
                     kConditionTooLong = 21, kConditionOff = 22;
}
namespace title {
inline constexpr int kHideColumn = 1, kInsertColumn = 2, kQuit = 3, kDelete = 4, kSave = 5, kWarning = 6,
                     kInfo = 7, kStatistics = 8, kCondition = 9, kRestore = 10, kWrite = 11, kPrinter = 12;
}
namespace info {
inline constexpr int kInternalName = 1, kType = 2, kCondition = 3, kSorting = 4, kAscending = 5, kDescending = 6,
                     kWidth = 7, kNone = 8;
}
namespace cmp {
inline constexpr int kEqual = 1, kContains = 2, kOneOf = 3, kBuilder = 4, kNot = 5;
}
namespace stat {
inline constexpr int kSum = 1, kMaximum = 2, kMinimum = 3, kMatching = 4, kTotal = 5, kAverage = 6;
}
namespace prompt {
inline constexpr int kEnterValue = 1, kPickValue = 2, kEscNothing = 3, kHint = 4, kNewTitle = 5, kColumnTitle = 6,
                     kFixColumns = 7, kHideColumns = 8, kMarkSubstring = 9, kPrinter = 10, kDeletedMark = 11,
                     kRecordCount = 12, kEditHint = 13, kConditionText = 14;
}

class GridTexts {
 public:
  GridTexts();  // the built-in texts
  // Internal text of item n of a table ("" for an unknown number).
  const std::string& get(TextTable table, int n) const;
  std::size_t size(TextTable table) const { return tables_[static_cast<std::size_t>(table)].size(); }
  // Replaces the tables from the text of a "grd4" file (internal bytes). An item number past
  // its table's size leaves every text as it was and returns false.
  bool replace(std::string_view file_text);

 private:
  std::array<std::vector<std::string>, kTextTables> tables_;
};

// The texts in force: built in, replaced by "grd4" when it is found on the search path.
// Returns false (and keeps the built-in texts) for a file with an item out of range.
bool load_grid_texts(GridTexts& texts);

// The built-in menu text (internal), in the menu format: group titles, then lines of two
// blanks, a four-digit code and a title, ended by "$".
std::string builtin_grid_menu();
// The menu in force: "grdmen" from the search path, else the built-in one.
std::string grid_menu_text();

struct GridMenuItem {
  int code = 0;            // class × 100 + command; 0 for a group title
  std::string title;
};
std::vector<GridMenuItem> parse_grid_menu(std::string_view text);

// A file on the search path (then the current directory), as a host path; "" when none.
std::string find_grid_file(std::string_view name);

}  // namespace telun::data::views
