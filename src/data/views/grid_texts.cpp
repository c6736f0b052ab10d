// grid_texts.cpp — the built-in texts of the browser and their replacement files.
#include "data/views/grid_texts.h"

#include <fstream>
#include <sstream>

#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/os/text.h"
#include "shell/config.h"

namespace telun::data::views {
namespace {

// UTF-8 here, internal once loaded.
const std::vector<std::vector<const char*>>& builtin_tables() {
  // Order is the key here: the outer lists follow TextTable and each item's place, counted from 1,
  // is the number in the constants, so `Zapsáno do ` is kWrittenTo, 19. A text inserted in the
  // middle would shift all later numbers. Some texts end in a blank because a name or value is
  // joined straight on.
  static const std::vector<std::vector<const char*>> tables = {
      {"Nelze skrýt všechny sloupce!", "Nejsou žádné skryté sloupce!", "Žádná věta podmínce v GRD nevyhovuje!",
       "Zrušit opravy ve větě?", "Zrušit větu?", "Uložit změny ve formuláři?", "Uložit do RDA?", "XMLRDA neumim!",
       "Globalni negace nastavena", "Nejsou žádné věty!", "Globální podmínka nesplněna!", "Nelze zapsat větu?",
       "Podmínka nesplněna!", "Zapsat větu?", "Větu mezitím změnila jiná stanice, zobrazena je její věta",
       "Obnovit zrušenou větu?", "Tabulku nelze opravovat", "Uloženo do ", "Zapsáno do ", "Zkopírováno do clipboardu",
       "Příliš dlouhá podmínka!!", "Globalni negace zrusena"},
      {"Skrytí sloupce", "Vložení sloupce", "GRD ukončení", "RUŠENÍ VĚTY", "Uložení", "POZOR!", "Sloupec",
       "Statistika sloupce", "Podmínka", "OBNOVENÍ VĚTY", "ZÁPIS VĚTY", "Tiskárna"},
      {"Interní jméno: ", "Typ údaje: ", "Podmínka : ", "Třídění  : ", "Vzestupně", "Sestupně", "Šířka: ", "žádná"},
      {"= ", "obsahuje ", "jedna z ", "podmínka ", "ne "},
      {"Součet:", "Maximum:", "Minimum:", "Z toho vyhovuje:", "Celkový počet vět:", "Průměr:"},
      {"Zadej hodnotu", "Vyberte hodnotu", "ESC nic", "F11 menu, Enter oprava, Ins nová, Del zruš, Esc konec",
       "Nový text nadpisu", "Nový název sloupce", "Počet pevných sloupců", "Vyberte skryté sloupce (Ins označit)",
       "Označ podřetězec a stiskni Enter", "Tiskárna (soubor)", "*", "Vyhovuje  %08d řádků",
       "Oprava: Enter zapsat, Esc zpět", "Zadej podmínku"},
  };
  return tables;
}

// Goes through the same parser as a menu file, so the columns matter: two blanks, four digits, one
// blank, then the title. Code 0207 means class 2, command 7.
constexpr const char* kBuiltinMenu =
    "Třídění\n"
    "  0103 Reset třídění\n"
    "  0207 Reset třídění sloupce\n"
    "  0202 Setřídit vzestupně\n"
    "  0203 Setřídit sestupně\n"
    "Podmínka\n"
    "  0102 Reset všech podmínek\n"
    "  0108 Negace podmínek\n"
    "  0206 Reset podmínky\n"
    "  0210 Negace podmínky\n"
    "  0301 Tato hodnota\n"
    "  0302 Označit podřetězec\n"
    "  0303 Zadat hodnotu\n"
    "  0306 Výběr z hodnot sloupce\n"
    "  0307 Telunovská podmínka\n"
    "  0308 Reset této podmínky\n"
    "Sloupce\n"
    "  0110 Minimalizace šířky sloupců\n"
    "  0201 Změna názvu sloupce\n"
    "  0107 Zafixovat první sloupce\n"
    "  0109 Skrýt sloupce\n"
    "  0204 Skrýt sloupec\n"
    "  0205 Vložení skrytého sloupce\n"
    "  0208 Statistika sloupce\n"
    "  0209 Minimalizace šířky sloupce\n"
    "  0211 Součtovat v tisku\n"
    "  0402 Přestat součtovat v tisku\n"
    "Tisk\n"
    "  0403 Vybrat tiskárnu\n"
    "  0105 Tiskové preview\n"
    "  0106 Tisk\n"
    "  0404 Printscren\n"
    "  0104 Zápis do clipboardu\n"
    "Konec\n"
    "  0101 Změnit text nadpisu\n"
    "  0111 Uložit změny v GRD\n"
    "  0400 Konec\n"
    "$\n";

// Read as binary, so CR characters survive and the parsers strip them. A file that cannot be
// opened gives an empty string.
std::string read_file(const std::string& host_path) {
  std::ifstream in(host_path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

GridTexts::GridTexts() {
  const auto& builtin = builtin_tables();
  // The number of built-in tables must not exceed kTextTables, the size of the array filled here.
  for (std::size_t t = 0; t < builtin.size(); ++t)
    for (const char* text : builtin[t]) tables_[t].push_back(os::utf8_to_internal(text));
}

const std::string& GridTexts::get(TextTable table, int n) const {
  // Static, because the method returns a reference and an unknown number needs something lasting
  // to refer to. References to real items stay good only until replace() succeeds.
  static const std::string none;
  const auto& items = tables_[static_cast<std::size_t>(table)];
  // The test for n >= 1 keeps 0 from passing the size test and indexing before the first item.
  return n >= 1 && static_cast<std::size_t>(n) <= items.size() ? items[static_cast<std::size_t>(n) - 1] : none;
}

bool GridTexts::replace(std::string_view file_text) {
  // All changes go to a copy that replaces the tables only at the end, so a bad item number
  // halfway through leaves no mixture of old and new texts.
  auto tables = tables_;
  std::size_t table = 0, pos = 0;
  while (pos < file_text.size() && table < tables.size()) {
    std::size_t end = file_text.find('\n', pos);
    if (end == std::string_view::npos) end = file_text.size();
    std::string_view line = file_text.substr(pos, end - pos);
    pos = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // A line holding only `/` moves on to the next table; after the last table the loop ends and
    // the remaining text is ignored.
    if (line == "/") {
      ++table;
      continue;
    }
    // Lines that do not start with two digits are passed over, and items not named keep their
    // text.
    if (line.size() < 2 || line[0] < '0' || line[0] > '9' || line[1] < '0' || line[1] > '9') continue;
    const int n = (line[0] - '0') * 10 + (line[1] - '0');
    auto& items = tables[table];
    if (n < 1 || static_cast<std::size_t>(n) > items.size()) return false;
    // The character after the number is dropped whatever it is: `05 Smazat?` sets item 5 to
    // `Smazat?`, and `05` alone sets it to an empty text.
    items[static_cast<std::size_t>(n) - 1] = std::string(line.size() > 3 ? line.substr(3) : std::string_view{});
  }
  tables_ = std::move(tables);
  return true;
}

// The first directory that has the file wins; the current directory is tried last.
std::string find_grid_file(std::string_view name) {
  for (const std::string& dir : shell::search_directories()) {
    std::string path = os::host_path(os::internal_to_utf8(dir + "\\" + std::string(name)));
    if (os::file_exists(path)) return path;
  }
  const std::string here = os::host_path(os::internal_to_utf8(name));
  return os::file_exists(here) ? here : std::string();
}

bool load_grid_texts(GridTexts& texts) {
  const std::string path = find_grid_file("grd4");
  // A missing file counts as success, since the built-in texts then simply stay in force.
  if (path.empty()) return true;
  return texts.replace(read_file(path));
}

std::string builtin_grid_menu() { return os::utf8_to_internal(kBuiltinMenu); }

std::string grid_menu_text() {
  const std::string path = find_grid_file("grdmen");
  // The file's bytes are returned unconverted, so it has to be in the internal encoding already.
  return path.empty() ? builtin_grid_menu() : read_file(path);
}

std::vector<GridMenuItem> parse_grid_menu(std::string_view text) {
  std::vector<GridMenuItem> items;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line == "$") break;
    if (line.empty()) continue;
    GridMenuItem item;
    // Seven characters are the least that hold the blanks, the code and its separator, so the
    // digit loop stays inside the line. Shorter lines become group titles, even when indented.
    if (line.size() >= 7 && line.substr(0, 2) == "  ") {
      int code = 0;
      bool digits = true;
      for (std::size_t i = 2; i < 6; ++i) {
        if (line[i] < '0' || line[i] > '9') digits = false;
        else code = code * 10 + (line[i] - '0');
      }
      // An indented line without a clean four-digit code is dropped, not shown as a group.
      if (!digits) continue;
      item.code = code;
      // A line of exactly seven characters has a code but an empty title.
      item.title = std::string(line.substr(line.size() > 7 ? 7 : line.size()));
    } else {
      item.title = std::string(line);
    }
    items.push_back(std::move(item));
  }
  return items;
}

}  // namespace telun::data::views
