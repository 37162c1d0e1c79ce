// The progress line of a batch on standard error: structures done and in
// all, the rate and the time left, as in
// "protkit: 1200 of 5000 structures, 85.3/s, 45 s left". Drawn over itself
// with a carriage return, at most ten times a second.
#ifndef PROTKIT_CLI_BATCH_PROGRESS_H
#define PROTKIT_CLI_BATCH_PROGRESS_H

#include <chrono>
#include <cstddef>
#include <string>

namespace protkit::cli {

class ProgressLine {
 public:
  // A line that is drawn only when `shown` (standard error a terminal, no
  // --quiet).
  ProgressLine(std::size_t total, bool shown);
  // Redraws the line for `done` structures, unless it was drawn a moment ago.
  void update(std::size_t done);
  // Takes the line away, so that other text can go to standard error.
  void clear();

 private:
  void draw(std::size_t done);
  std::size_t total_;
  bool shown_;
  std::size_t width_ = 0;  // the length of the line on the screen
  std::size_t done_ = 0;
  std::chrono::steady_clock::time_point start_, drawn_;
};

// The text of the line (without the carriage return).
std::string progress_text(std::size_t done, std::size_t total, double seconds);

}  // namespace protkit::cli

#endif
