// composition.h — accented letters from key sequences: the grave dead key, the Pause
// compose key with its pick list and fourteen accent keys, and Latin to Cyrillic.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace telun::input {

struct CompositionHooks {
  // Accented form 1..3 of an internal letter in the character tables; 0 when it has none.
  std::function<unsigned char(unsigned char letter, int form)> accent_form;
  // The pick list of a letter's variants (Unicode); nullopt when the user chose nothing.
  // Unset: the first variant is taken.
  std::function<std::optional<char32_t>(const std::u32string& variants)> pick_variant;
};
CompositionHooks& composition_hooks();

// The variants of a letter offered after Pause (empty for a letter without any).
std::u32string compose_variants(char32_t letter);
// The letter with the accent of an accent key (`[`, `'`, ... `]`); 0 when it has none.
char32_t accent_letter(char accent_key, char32_t letter);
// The Cyrillic letter for a Latin one after `grave_presses` grave keys (0: the plain table).
char32_t cyrillic_of(char32_t latin, int grave_presses);
// Upper case of a Latin letter (Latin-1 and Latin Extended-A).
char32_t latin_upper(char32_t c);

// The composition state of the key reader: none, grave presses counted, or a Pause waiting
// for its letter or accent key.
class Composer {
 public:
  void grave() { ++grave_presses_; }
  void start_compose() {
    grave_presses_ = 0;
    compose_ = ComposeState::waiting;
    accent_ = 0;
  }
  bool pending() const { return grave_presses_ > 0 || compose_ != ComposeState::none; }
  void cancel() {
    grave_presses_ = 0;
    compose_ = ComposeState::none;
  }
  // Russian layout: the grave prefix gives Cyrillic letters.
  void set_cyrillic(bool on) { cyrillic_ = on; }
  // Forms 1 and 2 of r and R exchanged (the active keyboard file types ř on the 5 key).
  void set_r_exchanged(bool on) { r_exchanged_ = on; }
  // Applies the pending composition to a key: the key to return, or nullopt when the key
  // was used up by the composition (or ended it with nothing).
  std::optional<std::uint32_t> apply(std::uint32_t key);

 private:
  enum class ComposeState { none, waiting, accent };
  std::optional<std::uint32_t> apply_grave(std::uint32_t key);
  std::optional<std::uint32_t> apply_compose(std::uint32_t key);
  int grave_presses_ = 0;
  ComposeState compose_ = ComposeState::none;
  char accent_ = 0;
  bool cyrillic_ = false;
  bool r_exchanged_ = false;
};

}  // namespace telun::input
