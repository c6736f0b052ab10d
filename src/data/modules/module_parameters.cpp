// module_parameters.cpp — block lines, one-line parts, or prompted answers.
#include "data/modules/module_parameters.h"

#include "lang/vm/interactive.h"
#include "platform/os/text.h"
#include "shell/builtin_messages.h"

namespace telun::data::modules {

// asked_ tests lines_ after the move into it, which works because lines_ is declared first in the
// class.
ModuleParameters::ModuleParameters(std::vector<std::string> lines)
    : lines_(std::move(lines)), asked_(lines_.empty()) {}

// Empty parts are kept so that later ones hold their place: "a||c" gives "a", "" and "c".
ModuleParameters ModuleParameters::from_call_text(std::string_view text) {
  std::vector<std::string> parts;
  const std::size_t first = text.find_first_not_of(' ');
  if (first != std::string_view::npos) {
    text.remove_prefix(first);
    for (;;) {
      const std::size_t bar = text.find('|');
      parts.emplace_back(text.substr(0, bar));
      if (bar == std::string_view::npos) break;
      text.remove_prefix(bar + 1);
    }
  }
  return ModuleParameters(std::move(parts));
}

std::optional<std::string> ModuleParameters::next(int prompt, std::string_view hint) {
  return next_text(shell::builtin_message(prompt), hint);
}

std::optional<std::string> ModuleParameters::next_text(std::string_view prompt, std::string_view hint) {
  if (closed_) return std::nullopt;
  if (!asked_) {
    // next_ goes on growing past the end, so used() counts the empty answers too.
    ++next_;
    return next_ <= lines_.size() ? lines_[next_ - 1] : std::string();
  }
  auto& hooks = lang::prompt_hooks();
  if (!hint.empty() && hooks.show_hint) hooks.show_hint(os::utf8_to_internal(hint));
  if (hooks.show_prompt) hooks.show_prompt(prompt);
  std::string answer;
  // A failed read ends the parameters only when the input is closed; otherwise it still counts as
  // an answer.
  if (!lang::read_line(answer) && lang::input_closed()) {
    closed_ = true;
    return std::nullopt;
  }
  ++next_;
  return answer;
}

std::vector<std::string> ModuleParameters::rest() {
  std::vector<std::string> left;
  // next_ can already be beyond the last line, hence the test before the iterator is formed.
  // Afterwards next() on a block gives only "".
  if (!asked_ && next_ < lines_.size()) left.assign(lines_.begin() + static_cast<std::ptrdiff_t>(next_), lines_.end());
  next_ = lines_.size();
  return left;
}

}  // namespace telun::data::modules
