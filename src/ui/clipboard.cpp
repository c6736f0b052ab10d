// clipboard.cpp — the clipboard operations over the host's clipboard (UTF-8 there).
#include "ui/clipboard.h"

#include "platform/host.h"
#include "platform/os/text.h"

namespace telun::ui {
namespace {

// Text passes to the host clipboard as UTF-8 and comes back as UTF-32, and the numbered pieces
// live inside that one text, split by control characters. Nothing is cached here: an append reads
// the whole clipboard, adds a separator and the new text, and writes everything back.
std::string to_utf8(const std::u32string& text) {
  std::string out;
  for (const char32_t c : text) os::append_utf8(out, c);
  return out;
}

std::u32string from_utf8(std::string_view text) {
  std::u32string out;
  for (std::size_t pos = 0; pos < text.size();) {
    const char32_t c = os::decode_utf8(text, pos);
    if (c != 0xFFFFFFFF) out.push_back(c);
  }
  return out;
}

int pieces_in(const std::u32string& text) {
  if (text.empty()) return 0;
  int n = 1;
  for (const char32_t c : text)
    if (c >= 1 && c <= 9) ++n;
  return n;
}

}  // namespace

void clipboard_clear() { platform::host().set_clipboard({}); }

void clipboard_set(const std::u32string& text) { platform::host().set_clipboard(to_utf8(text)); }

void clipboard_append_piece(const std::u32string& text) {
  std::u32string all = clipboard_text();
  const int pieces = pieces_in(all);
  if (pieces >= kMaxClipboardPieces) return;
  // The separator is the count of pieces so far: B appended to A gives A, 1, B. An empty clipboard
  // gets none.
  if (pieces > 0) all.push_back(static_cast<char32_t>(pieces));
  all += text;
  clipboard_set(all);
}

std::u32string clipboard_text() { return from_utf8(platform::host().clipboard_text()); }

std::u32string clipboard_piece(int n) {
  const std::u32string all = clipboard_text();
  std::size_t from = 0;
  if (n > 1) {
    from = all.find(static_cast<char32_t>(n - 1));
    if (from == std::u32string::npos) return {};
    ++from;
  }
  // In A, 1, B, 2, C, piece 2 starts after 1 and stops before 2; piece 10 has no end mark.
  const std::size_t to = n <= 9 ? all.find(static_cast<char32_t>(n), from) : std::u32string::npos;
  return all.substr(from, to == std::u32string::npos ? std::u32string::npos : to - from);
}

}  // namespace telun::ui
