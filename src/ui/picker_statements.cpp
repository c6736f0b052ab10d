// picker_statements.cpp — pickers and the clipboard from the language. Forms: docs/language.md.
#include "ui/picker_statements.h"

#include "lang/compile/statement_text.h"
#include "lang/value/expr_value.h"
#include "lang/value/variables.h"
#include "lang/vm/dispatch.h"
#include "lang/vm/registry.h"
#include "lang/vm/interpreter.h"
#include "lib/shell_words.h"
#include "platform/os/paths.h"
#include "platform/os/system_folders.h"
#include "platform/os/text.h"
#include "screen/screen_args.h"
#include "shell/config.h"
#include "shell/run_error.h"
#include "ui/clipboard.h"
#include "ui/file_list.h"
#include "ui/pickers.h"

namespace telun::ui {
namespace {

using lang::Interpreter;
using lang::Outcome;
using lang::Statement;

enum class Start { current, parent, root, home };

std::string internal_dir(const std::string& host) {
  std::string w = os::utf8_to_internal(os::windows_path(host));
  if (!w.empty() && w.back() != '\\') w.push_back('\\');
  return w;
}

std::string start_dir(Start start) {
  const std::string current = internal_dir(os::current_directory());
  switch (start) {
    case Start::current: return current;
    case Start::parent: {
      std::string d = current.substr(0, current.size() - 1);
      const std::size_t cut = d.find_last_of('\\');
      return cut == std::string::npos ? current : d.substr(0, cut + 1);
    }
    case Start::root: return current.size() >= 3 && current[1] == ':' ? current.substr(0, 3) : std::string("\\");
    case Start::home: return internal_dir(shell::home_host_dir());
  }
  return current;
}

std::string target_name(Statement& st) {
  lang::skip_blanks(st.text, st.pos);
  return lang::read_target(st.text, st.pos).name;
}

// .getdisk name [, title]: the drive's number (A 1, C 3, ...), -1 after Esc.
Outcome stmt_getdisk(Interpreter&, Statement& st) {
  const std::string name = target_name(st);
  const std::string title = lang::comma(st) ? lang::string_arg(st) : std::string();
  lang::variables().store_number(name, lang::Num::integer(pick_disk(title)));
  return Outcome::next;
}

// .getdir name [, start], .getdir+ / .getdir= / .getdir# name: the chosen directory (empty
// after Esc), starting at the current directory, its parent, its drive's root or home.
template <Start From>
Outcome stmt_getdir(Interpreter&, Statement& st) {
  const std::string name = target_name(st);
  std::string start = start_dir(From);
  if (From == Start::current && lang::comma(st)) start = lang::string_arg(st);
  lang::variables().store_string(name, pick_directory(start));
  return Outcome::next;
}

// .getfile name [, mask [, title]]: the chosen file's path (empty after Esc) and in $stav how
// it was chosen; the mask may name its directory ("C:\data\*.rda").
Outcome stmt_getfile(Interpreter&, Statement& st) {
  const std::string name = target_name(st);
  std::string mask = lang::comma(st) ? lang::string_arg(st) : std::string();
  const std::string title = lang::comma(st) ? lang::string_arg(st) : std::string();
  std::string dir;
  if (const std::size_t cut = mask.find_last_of("\\/:"); cut != std::string::npos) {
    dir = mask.substr(0, cut + 1);
    mask.erase(0, cut + 1);
  }
  const std::string start = dir.empty() ? start_dir(Start::current) : dir;
  const FileListResult r = run_file_list(start.back() == '\\' ? start : start + "\\", mask, title);
  lang::variables().store_string(name, r.action == FileAction::none ? std::string() : r.path);
  // 0 Esc, 1 Enter, 3 F3 (to be viewed), 4 F4 (to be edited).
  static constexpr int kHow[] = {0, 1, 3, 4};
  lang::variables().store_number("$stav", lang::Num::integer(kHow[static_cast<int>(r.action)]));
  return Outcome::next;
}

// cd+ cd- cd= cd#: the directory picker at the current directory, its parent, the drive's
// root or home; the chosen directory becomes the current one.
template <Start From>
Outcome cmd_pick_cd(Interpreter&, Statement& st) {
  st.pos = st.text.size();
  const std::string chosen = pick_directory(start_dir(From));
  if (!chosen.empty()) lang::change_directory_to(chosen);
  return Outcome::line_done;
}

std::u32string to_unicode(std::string_view internal) {
  std::u32string out;
  const std::string utf8 = os::internal_to_utf8(internal);
  for (std::size_t pos = 0; pos < utf8.size();) {
    const char32_t c = os::decode_utf8(utf8, pos);
    if (c != 0xFFFFFFFF) out.push_back(c);
  }
  return out;
}

std::string to_internal(const std::u32string& text) {
  std::string utf8;
  for (const char32_t c : text) os::append_utf8(utf8, c);
  return os::utf8_to_internal(utf8, true);
}

// .putclip text: the clipboard holds the text. .putclips text: the text is appended as the
// next numbered piece. .getclip name [, n]: the clipboard text, or its piece n.
Outcome stmt_putclip(Interpreter&, Statement& st) {
  clipboard_set(to_unicode(lang::string_arg(st)));
  return Outcome::next;
}
Outcome stmt_putclips(Interpreter&, Statement& st) {
  clipboard_append_piece(to_unicode(lang::string_arg(st)));
  return Outcome::next;
}
Outcome stmt_getclip(Interpreter&, Statement& st) {
  const std::string name = target_name(st);
  const int piece = lang::comma(st) ? lang::number_arg(st) : 0;
  lang::variables().store_string(name, to_internal(piece > 0 ? clipboard_piece(piece) : clipboard_text()));
  return Outcome::next;
}

// getfilename NAME [mask]: a file chosen in the file list (a mask may name its folder) into the
// variable NAME; putfilename NAME [file]: a folder chosen with the directory picker and a file
// name asked on the bottom row (file as the default) into NAME. $exstat is 1 after a choice and
// 0 after Esc.
std::string shell_target(Statement& st) {
  lang::skip_blanks(st.text, st.pos);
  const std::string name = lang::read_target(st.text, st.pos).name;
  if (name.empty()) raise_error(kErrBadArguments);
  return name;
}

Outcome cmd_getfilename(Interpreter&, Statement& st) {
  const std::string target = shell_target(st);
  std::string mask(lang::rest_trimmed(st.text, st.pos));
  st.pos = st.text.size();
  std::string dir = start_dir(Start::current);
  if (const std::size_t cut = mask.find_last_of("\\/:"); cut != std::string::npos) {
    dir = mask.substr(0, cut + 1);
    mask.erase(0, cut + 1);
  }
  const FileListResult r = run_file_list(dir.back() == '\\' ? dir : dir + "\\", mask, {});
  const bool chosen = r.action != FileAction::none;
  lang::variables().store_string(target, chosen ? r.path : std::string());
  lang::variables().store_number("$exstat", lang::Num::integer(chosen ? 1 : 0));
  return Outcome::line_done;
}

Outcome cmd_putfilename(Interpreter&, Statement& st) {
  const std::string target = shell_target(st);
  const std::string preset(lang::rest_trimmed(st.text, st.pos));
  st.pos = st.text.size();
  const std::string dir = pick_directory(start_dir(Start::current));
  std::string name;
  if (!dir.empty()) {
    name = ask_on_bottom_row(os::utf8_to_internal("Jméno souboru") + (preset.empty() ? "" : " [" + preset + "]"));
    if (name.empty()) name = preset;
  }
  const bool chosen = !dir.empty() && !name.empty();
  lang::variables().store_string(target, chosen ? dir + name : std::string());
  lang::variables().store_number("$exstat", lang::Num::integer(chosen ? 1 : 0));
  return Outcome::line_done;
}

// .get_syspath name = folder: the special folder's path (Windows form), empty for an unknown name.
Outcome stmt_get_syspath(Interpreter&, Statement& st) {
  const std::string name = target_name(st);
  lang::skip_blanks(st.text, st.pos);
  if (st.pos < st.text.size() && (st.text[st.pos] == '=' || st.text[st.pos] == ',')) ++st.pos;
  const auto folder = os::special_folder(lang::string_arg(st));
  lang::variables().store_string(name, folder ? internal_dir(*folder) : std::string());
  return Outcome::next;
}

constexpr lang::StatementEntry kStatements[] = {
    {lang::Kw::get_syspath, stmt_get_syspath},
    {lang::Kw::shell_getfilename, cmd_getfilename},
    {lang::Kw::shell_putfilename, cmd_putfilename},
    {lang::Kw::getdisk, stmt_getdisk},
    {lang::Kw::getdir, stmt_getdir<Start::current>},
    {lang::Kw::getfile, stmt_getfile},
    {lang::Kw::getdir_plus, stmt_getdir<Start::parent>},
    {lang::Kw::getdir_eq, stmt_getdir<Start::root>},
    {lang::Kw::getdir_hash, stmt_getdir<Start::home>},
    {lang::Kw::shell_cd_plus, cmd_pick_cd<Start::current>},
    {lang::Kw::shell_cd_minus, cmd_pick_cd<Start::parent>},
    {lang::Kw::shell_cd_eq, cmd_pick_cd<Start::root>},
    {lang::Kw::shell_cd_hash, cmd_pick_cd<Start::home>},
    {lang::Kw::putclip, stmt_putclip},
    {lang::Kw::putclips, stmt_putclips},
    {lang::Kw::getclip, stmt_getclip},
};

}  // namespace

lang::Tables picker_statement_tables() { return {.statements = kStatements}; }

}  // namespace telun::ui
