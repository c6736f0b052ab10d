// program_source.cpp — reading source and compiled programs line by line, alike.
#include "lang/compile/program_source.h"

#include "platform/os/files.h"

namespace telun::lang {

// Hands out tokenised lines from a source or a compiled program through the same calls. For a
// source, next() feeds reader lines to the tokeniser, which calls back into this queue, and then
// takes the oldest queued line; a compiled program bypasses reader and queue and uses its cursor.
// A label is held until the next emitted line, which carries it. Whether compiled_ is set decides
// the path, so opening a source must clear it.
class ProgramSource::Queue : public TokenSink {
 public:
  std::deque<ProgramLine> lines;
  std::string pending_label;
  bool after_header = false;
  void emit(TokenisedLine&& line, int line_number) override {
    lines.push_back({std::move(line), line_number, std::move(pending_label)});
    // The string was moved from and its content is unspecified, so it is cleared to keep the label
    // off the next line.
    pending_label.clear();
  }
  // A header is followed by its body entry (flags 3), which is not a label of a line; a
  // local label alone on its line has the same flags and is one.
  void label(std::string name, std::uint8_t flags, int, LabelTarget) override {
    const bool body_entry = flags == kLabelBody && after_header;
    after_header = flags == kLabelHeader;
    if (!body_entry && flags != kLabelEnd) pending_label = std::move(name);
  }
};

ProgramSource::ProgramSource() : queue_(std::make_unique<Queue>()), tokeniser_(std::make_unique<SourceTokeniser>(*queue_)) {}
ProgramSource::~ProgramSource() = default;

bool ProgramSource::open(const FoundProgram& program) {
  compiled_.reset();
  cursor_.reset();
  // Lines still queued from an earlier program would otherwise come out first.
  queue_->lines.clear();
  tokeniser_->reset();
  finished_ = false;
  if (program.kind == ProgramKind::terminal) {
    reader_.open_terminal();
    return true;
  }
  if (is_compiled(program.kind)) {
    open_compiled(CompiledProgram::load(program.host_path));
    return true;
  }
  return reader_.open_file(program.host_path);
}

void ProgramSource::open_source_buffer(const std::string& name, std::string bytes) {
  compiled_.reset();
  cursor_.reset();
  queue_->lines.clear();
  tokeniser_->reset();
  finished_ = false;
  reader_.open_buffer(name, std::move(bytes));
}

void ProgramSource::open_compiled(CompiledProgram program) {
  compiled_ = std::make_unique<CompiledProgram>(std::move(program));
  // The cursor is made from the program held in compiled_, so it must be created second.
  cursor_ = std::make_unique<CompiledCursor>(*compiled_);
}

bool ProgramSource::next(ProgramLine& out) {
  if (compiled_) {
    out.label.clear();
    out.line_number = 0;
    return cursor_->next(out.line);
  }
  std::string text;
  // A source line need not yield a queued line at once, so reading goes on until one arrives.
  while (queue_->lines.empty()) {
    if (finished_) return false;
    if (reader_.next_line(text)) {
      tokeniser_->process(std::move(text), reader_.line_number());
    } else {
      finished_ = true;
      // finish() may still emit lines, so the loop tests the queue once more before finished_ ends
      // it.
      tokeniser_->finish();
    }
  }
  out = std::move(queue_->lines.front());
  queue_->lines.pop_front();
  return true;
}

// For a source this is where the reader stands, behind the last line given to the tokeniser, even
// if lines are still queued.
std::size_t ProgramSource::position() const { return compiled_ ? cursor_->position() : reader_.position(); }

void ProgramSource::seek(std::size_t position) {
  if (compiled_) {
    cursor_->seek(static_cast<std::uint32_t>(position));
    return;
  }
  queue_->lines.clear();
  tokeniser_->reset();
  // Without this, a jump back after the end of the program would read nothing.
  finished_ = false;
  reader_.seek(position);
}

}  // namespace telun::lang
