/*
 * Keeps one status line on standard error up to date by overwriting it. update() limits how often
 * draw() runs, draw() formats the text and clear() blanks it. They share width_, where 0 means
 * that no line is on the screen.
 */
#include "batch_progress.h"

#include <cstdio>

namespace protkit::cli {
namespace {

std::string duration_text(double seconds) {
  // Rounding comes before the choice of unit, so 59.6 becomes 60 and reads "1 min 00 s", not "60
  // s".
  const long s = static_cast<long>(seconds + 0.5);
  char buf[48];
  if (s < 60)
    std::snprintf(buf, sizeof buf, "%ld s", s);
  else if (s < 3600)
    std::snprintf(buf, sizeof buf, "%ld min %02ld s", s / 60, s % 60);
  else
    std::snprintf(buf, sizeof buf, "%ld h %02ld min", s / 3600, s / 60 % 60);
  return buf;
}

}  // namespace

std::string progress_text(std::size_t done, std::size_t total, double seconds) {
  std::string text =
      "protkit: " + std::to_string(done) + " of " + std::to_string(total) + " structures";
  if (done > 0 && seconds > 0) {
    const double rate = done / seconds;
    char buf[48];
    std::snprintf(buf, sizeof buf, ", %.1f/s", rate);
    text += buf;
    if (done < total) text += ", " + duration_text((total - done) / rate) + " left";
  }
  return text;
}

ProgressLine::ProgressLine(std::size_t total, bool shown)
    : total_(total), shown_(shown), start_(std::chrono::steady_clock::now()) {}

void ProgressLine::update(std::size_t done) {
  done_ = done;
  if (!shown_) return;
  const auto now = std::chrono::steady_clock::now();
  // The first draw after construction or clear() skips the limit, and so does the last
  // structure's, so the final count is shown.
  if (width_ > 0 && now - drawn_ < std::chrono::milliseconds(100) && done < total_) return;
  drawn_ = now;
  draw(done);
}

void ProgressLine::draw(std::size_t done) {
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  std::string text = progress_text(done, total_, seconds);
  // Blanks over what is left of a longer line before.
  const std::size_t length = text.size();
  // width_ then takes the length without the blanks: 35 characters after 40 get 5 blanks, and the
  // next draw compares with 35.
  if (length < width_) text.append(width_ - length, ' ');
  width_ = length;
  std::fprintf(stderr, "\r%s", text.c_str());
  std::fflush(stderr);
}

void ProgressLine::clear() {
  if (!shown_ || width_ == 0) return;
  std::fprintf(stderr, "\r%s\r", std::string(width_, ' ').c_str());
  std::fflush(stderr);
  width_ = 0;
}

}  // namespace protkit::cli
