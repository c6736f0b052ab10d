// config.h — the configuration of one run: command line, init file and station files.
//
// Filled by start-up (shell/startup.h) before any program runs; read by every subsystem.
// Texts are internal 8-bit text; directories are Windows-style paths (host form through
// platform/os/paths.h).
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace telun::shell {

struct ColorAssignment {
  std::string slot;  // two-character slot name of a `$xx=` entry
  int value = 0;
};

struct PaletteEntry {
  std::array<int, 6> rgb{};   // two RGB triples
  int extra = -1;             // the number after a trailing `-`, or -1
};

struct FunctionKeySettings {
  bool from_file = false;
  std::string file;  // host path of the file read ("" = built-in defaults)
  std::map<std::string, std::vector<int>> sections;  // "edi", "vst", "ded", "erad", "menu", "gird"
};

struct RunConfig {
  // Command line.
  int station = 0;                       // 0..999
  bool station_given = false;
  std::string start_program = "login";
  std::vector<std::string> program_arguments;
  std::string program_command_line;      // 0xAC name 0xAC, then " arg" for each argument
  std::string association_argument;      // the file given to an association start
  std::string init_name = "init5w";
  bool init_name_given = false;
  std::string printer_config = "prn5w";
  std::string graphics_config = "graf5w";
  std::string font_config = "font5w";
  bool compile_only = false;

  // Directories.
  std::string home_dir = "\\.";          // always ends in a backslash once set up
  char home_drive = 0;                   // 0: the current drive
  std::vector<std::string> search_path = {"\\wintelun", "c:\\wintelun", "\\tr", "c:\\tr"};
  std::string data_path;
  bool home_read_only = false;

  // Init file.
  std::string init_file;                 // host path of the init file read, "" for defaults
  bool init_fallback = false;            // "init4w" was taken
  bool config_read = false;              // false: built-in defaults, no configuration read
  std::vector<std::array<int, 3>> char_table;  // the ":::" triples
  std::vector<int> colors;               // positional colour attributes (at most 50)
  std::vector<ColorAssignment> color_slots;
  std::vector<PaletteEntry> palette;     // at most 80
  std::string options_line;              // the positional options line as read
  int precision = 4;                     // 4, 6 or 8 digits
  bool floating_point = false;
  std::map<std::string, std::string> named_options;  // `::` options: mnemonic -> value
  std::vector<std::string> key_sections; // the key-assignment lines for editor, fields, data editor

  // Per-station files and the machine.
  std::string history;                   // interactive command history text
  bool has_window_rect = false;
  std::array<std::int32_t, 4> window_rect{};  // left, top, right, bottom
  std::string temp_file;                 // "telunNNN.tmp" in the home directory
  int os_class = 17;
  int message_code_page = 4;             // 5 for Czech and Slovak systems
  std::string window_title = "WinTELUN (5.90)";
  std::string identification = "PRN5W xxx INIT5W xxx VIDEO xx XMS xxxx";
  std::uint64_t memory_bytes = 0;        // physical memory taken into account (capped)
  std::int64_t start_wall_ms = 0;        // wall-clock time at the second boundary
  std::int64_t start_tick_ms = 0;        // monotonic ms at that instant
  FunctionKeySettings function_keys;
  int screen_width = 1024, screen_height = 768;
};

// The configuration of this run.
RunConfig& config();

// Colour slots 0..93 of the init file: the positional colour list, then its `$nn=v` entries
// (the last one for a slot wins); a slot that neither gives holds the default attribute.
inline constexpr int kColorSlots = 94;
inline constexpr int kDefaultColorAttribute = 0x08;  // light grey on black
// The attribute of slot n ($cNN, brv, the screen's slot table); 0 outside 0..93.
int color_slot_attribute(const RunConfig& config, int n);

// Per-station name: replaces the three-digit field ("000", "xxx" or "ttt") by the station.
std::string station_file_name(const std::string& pattern, int station);

// The home directory as a host path (with trailing slash).
std::string home_host_dir();

// The search path entries in order, each as a Windows directory ending in a backslash.
std::vector<std::string> search_directories();

}  // namespace telun::shell
