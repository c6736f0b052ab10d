// host_options.cpp — parsing of the `--` options in front of the TELUN command line.
#include "app/host_options.h"

#include <cstdio>
#include <cctype>
#include <cstring>

namespace telun::app {

// Reads the leading `--` options into a HostOptions and hands the rest of the command line over
// untouched. One index runs over argv: the loop stops at the first argument that does not start
// with `--`, and what follows goes to telun_args. The first bad option ends parsing with a message
// in `error`, while `out` keeps what earlier options set. A help request does not stop the loop,
// so a bad option after it still fails.
bool parse_host_options(int argc, char** argv, HostOptions& out, std::string& error) {
  int i = 1;
  // Moves the shared index `i` onto the value, so the loop does not meet it again. The value is
  // taken as it stands, even when it begins with `--`.
  auto value = [&](const char* name, std::string& into) {
    if (i + 1 >= argc) {
      error = std::string("option ") + name + " needs a value";
      return false;
    }
    into = argv[++i];
    return true;
  };
  for (; i < argc; ++i) {
    const std::string a = argv[i];
    if (a.rfind("--", 0) != 0) break;
    // A bare `--` is dropped, so that a program argument which itself starts with `--` can follow
    // it.
    if (a == "--") {
      ++i;
      break;
    }
    std::string v;
    if (a == "--gui") out.kind = HostKind::gui;
    else if (a == "--tty") out.kind = HostKind::tty;
    else if (a == "--headless") out.kind = HostKind::headless;
    else if (a == "--help") out.help = true;
    else if (a == "--version") out.version = true;
    else if (a == "--keys") { if (!value("--keys", out.keys_file)) return false; }
    else if (a == "--screen-out") { if (!value("--screen-out", out.screen_out)) return false; }
    else if (a == "--png-out") { if (!value("--png-out", out.png_out)) return false; }
    else if (a == "--table-info") { if (!value("--table-info", out.table_info)) return false; }
    else if (a == "--drive") {
      if (!value("--drive", v)) return false;
      // `C=data` passes; `C=` is too short and `1=data` lacks the letter.
      if (v.size() < 3 || v[1] != '=' || !std::isalpha(static_cast<unsigned char>(v[0]))) {
        error = "--drive wants X=DIR, not " + v;
        return false;
      }
      out.drives.push_back(v);
    } else if (a == "--screen") {
      if (!value("--screen", v)) return false;
      int w = 0, h = 0;
      char extra = 0;
      // The `%c` catches trailing text: `800x600` converts two fields, `800x600a` three and `800`
      // one.
      if (std::sscanf(v.c_str(), "%dx%d%c", &w, &h, &extra) != 2 || w < 160 || h < 120 || w > 16384 || h > 16384) {
        error = "--screen wants WIDTHxHEIGHT in pixels, not " + v;
        return false;
      }
      out.screen_width = w;
      out.screen_height = h;
    } else {
      error = "unknown option " + a;
      return false;
    }
  }
  for (; i < argc; ++i) out.telun_args.emplace_back(argv[i]);
  return true;
}

const char* usage_text() {
  return "Usage: wintelun [host options] [program [arguments]] [{station,init,printer,graphics,font}] [home\\]\n"
         "\n"
         "Host options:\n"
         "  --gui, --tty, --headless  choose the host (default: gui with a display, else tty on a\n"
         "                            terminal, else headless)\n"
         "  --keys FILE               headless: the keys to type (<CR>, <ESC>, <F1>, <nnn>, text)\n"
         "  --screen-out FILE         at the end, write the character screen as UTF-8 text\n"
         "  --png-out FILE            at the end, write the canvas as a PNG picture\n"
         "  --drive X=DIR             map drive X: to a directory (repeatable; also WINTELUN_DRIVES)\n"
         "  --screen WxH              screen size in pixels without a display (default 1024x768)\n"
         "  --table-info FILE         print a table's header, structure and records, check it, exit\n"
         "  --help, --version         this text, the version\n";
}

}  // namespace telun::app
