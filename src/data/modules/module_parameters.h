// module_parameters.h — where a data module reads its parameters: the lines of its block in
// the program (or the `|` parts of a one-line call), or, when the program gives none, the
// user's answers to the module's numbered prompts, each shown with its hint line.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace telun::data::modules {

class ModuleParameters {
 public:
  // The program's lines for the module; none: every parameter is asked.
  explicit ModuleParameters(std::vector<std::string> lines);
  // The parameters of a one-line call: `text` split at each `|` (none when it is blank).
  static ModuleParameters from_call_text(std::string_view text);

  // The next parameter. From a block: its next line, "" once the block is used up. Asked:
  // shows `hint` (UTF-8, may be empty) and built-in prompt `prompt`, and reads a line at the
  // writing position (Esc gives ""). nullopt when no key can come any more: the module stops
  // and the run ends (closed() tells the runner).
  std::optional<std::string> next(int prompt, std::string_view hint = {});
  // The next parameter as next() gives it, with the prompt given as text (internal code page).
  std::optional<std::string> next_text(std::string_view prompt, std::string_view hint = {});

  bool asked() const { return asked_; }
  bool closed() const { return closed_; }
  // The block lines not read yet (a module whose data follows its parameters).
  std::vector<std::string> rest();
  // How many parameters were read so far.
  std::size_t used() const { return next_; }

 private:
  std::vector<std::string> lines_;
  std::size_t next_ = 0;
  bool asked_ = false;
  bool closed_ = false;
};

}  // namespace telun::data::modules
