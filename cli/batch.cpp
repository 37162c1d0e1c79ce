// The batch driver: workers that take the next file as they come free, and
// one writer (the calling thread) that puts the results out in input order.
#include "batch.h"

#include <malloc.h>
#include <sched.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iostream>
#include <memory>
#include <mutex>
#include <thread>

#include "batch_progress.h"
#include "command.h"
#include "files.h"
#include "memory_stream.h"

namespace protkit::cli {
namespace {

// Results done but not yet written wait in memory while the writer waits
// for an earlier, slower file. The wait is bounded by their bytes
// (BatchOptions::pending_bytes), not their number: one large structure
// takes as long as a hundred small ones, and a window of a few results per
// worker left every other worker idle behind it. This count bound only
// keeps the bookkeeping small when results are nearly empty: a slot for
// each, made before the workers start.
constexpr std::size_t kPendingPerWorker = 256;

// What the work on one file left.
struct Result {
  std::string out, messages;
  bool failed = false;
};

Result work_on(const std::string& path, const FileJob& job) {
  Result r;
  MemoryStream out, messages;
  if (out.stream() == nullptr || messages.stream() == nullptr) {
    r.messages = "protkit: error: no memory left to work on " + path + "\n";
    r.failed = true;
    return r;
  }
  FileWork work;
  work.out = out.stream();
  work.messages = messages.stream();
  work.progress = false;
  work.file = path;
  try {
    job(path, work);
  } catch (const std::exception& e) {
    std::fprintf(work.messages, "protkit: error: %s%s\n", e.what(), work.named().c_str());
    work.failed = true;
  }
  const bool out_ok = out.take(r.out);
  const bool messages_ok = messages.take(r.messages);
  r.failed = work.failed;
  if (!out_ok || !messages_ok) {
    r.messages += "protkit: error: no memory left to work on " + path + "\n";
    r.failed = true;
  }
  if (r.failed) r.out.clear();
  return r;
}

// The messages of a file, the libraries' own lines (which begin "! " or
// "? " and cannot know the file) ending in " (FILE)".
std::string named_messages(const std::string& messages, const std::string& path) {
  std::string text;
  std::size_t from = 0;
  while (from < messages.size()) {
    std::size_t end = messages.find('\n', from);
    if (end == std::string::npos) end = messages.size();
    const std::string_view line(messages.data() + from, end - from);
    text += line;
    if (line.starts_with("! ") || line.starts_with("? ")) text += " (" + path + ")";
    text += '\n';
    from = end + 1;
  }
  return text;
}

// Lets the workers' heaps grow and shrink in large steps. glibc's malloc
// grows a thread's heap by what is asked plus 128 KiB, with an mprotect,
// and gives its top back beyond that: a worker that goes from file to file
// grew its heap hundreds of times per run. Every such call takes the
// process's lock on its address space for writing, and every page fault of
// every other worker waits for it; separate processes have a lock each, so
// the workers of one process fell behind them. With 16 MiB kept on top,
// a worker's memory is reused from one file to the next. Setting this
// turns off malloc's own raising of the size from which a buffer gets a
// mapping of its own (and is unmapped when freed), so that size is set to
// its largest too.
}  // namespace

void prepare_heap_for_workers() {
#ifdef __GLIBC__
  mallopt(M_TOP_PAD, 16 << 20);
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
#endif
}

namespace {

std::string count_text(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Writes the results in input order while the workers compute. Every
// member below the mutex is guarded by it.
class Batch {
 public:
  Batch(const std::vector<std::string>& paths, const BatchOptions& options, const FileJob& job,
        const StreamPart& part, std::FILE* out, const std::string& out_name)
      : paths_(paths),
        options_(options),
        job_(job),
        part_(part),
        out_(out),
        out_name_(out_name),
        progress_(paths.size(), !options.quiet && isatty(STDERR_FILENO)),
        out_on_terminal_(isatty(fileno(out))) {}

  int run() {
    const std::size_t workers = std::min<std::size_t>(worker_count(options_.jobs), paths_.size());
    if (workers <= 1) {
      for (std::size_t i = 0; i < paths_.size(); ++i)
        if (!write(i, work_on(paths_[i], job_))) break;
    } else {
      slots_.resize(std::min(paths_.size(), workers * kPendingPerWorker));
      prepare_heap_for_workers();
      std::vector<std::thread> threads;
      // Should a thread fail to start, the others are stopped and joined
      // before the failure goes on.
      try {
        for (std::size_t w = 0; w < workers; ++w) threads.emplace_back([this] { work(); });
        collect();
      } catch (...) {
        stop();
        for (auto& t : threads) t.join();
        throw;
      }
      for (auto& t : threads) t.join();
    }
    progress_.clear();
    return finish();
  }

 private:
  struct Slot {
    bool ready = false;
    Result result;
  };

  // A worker may take the next file while the results waiting ahead of it
  // hold less than options_.pending_bytes; the file the writer waits for is
  // always taken, so the writer never waits on the bound.
  bool may_take() const {
    if (stopped_ || next_ >= paths_.size() || next_ == written_) return true;
    return pending_bytes_ < options_.pending_bytes && next_ - written_ < slots_.size();
  }

  void work() {
    for (;;) {
      std::size_t i;
      {
        std::unique_lock lock(mutex_);
        if (!may_take()) {
          ++waiting_;
          room_.wait(lock, [&] { return may_take(); });
          --waiting_;
        }
        if (stopped_ || next_ >= paths_.size()) return;
        i = next_++;
      }
      Result r = work_on(paths_[i], job_);
      const std::size_t bytes = r.out.size() + r.messages.size();
      bool first;
      {
        std::lock_guard lock(mutex_);
        Slot& slot = slots_[i % slots_.size()];
        slot.result = std::move(r);
        slot.ready = true;
        pending_bytes_ += bytes;
        first = i == written_;
      }
      // Only the result the writer waits for wakes it.
      if (first) done_.notify_one();
    }
  }

  void collect() {
    for (std::size_t i = 0; i < paths_.size(); ++i) {
      Result r;
      bool wake;
      {
        std::unique_lock lock(mutex_);
        Slot& slot = slots_[i % slots_.size()];
        done_.wait(lock, [&] { return slot.ready; });
        r = std::move(slot.result);
        slot = Slot{};
        pending_bytes_ -= r.out.size() + r.messages.size();
        ++written_;
        wake = waiting_ > 0;
      }
      if (wake) room_.notify_all();
      if (!write(i, std::move(r))) break;
    }
    stop();
  }

  void stop() {
    {
      std::lock_guard lock(mutex_);
      stopped_ = true;
    }
    room_.notify_all();
  }

  // Puts out one file's messages and output, on the writer's thread. False
  // when the batch stops here.
  bool write(std::size_t i, Result r) {
    bool go_on = true;
    if (!r.messages.empty()) {
      progress_.clear();
      const std::string text = named_messages(r.messages, paths_[i]);
      std::fwrite(text.data(), 1, text.size(), stderr);
      std::fflush(stderr);
    }
    if (r.failed) {
      ++failed_;
      if (options_.fail_fast) go_on = false;
    } else {
      part_(succeeded_++, paths_[i], r.out);
      if (!r.out.empty()) {
        // Output on the same screen as the progress line goes below it.
        if (out_on_terminal_) progress_.clear();
        errno = 0;
        if (std::fwrite(r.out.data(), 1, r.out.size(), out_) != r.out.size() ||
            std::fflush(out_) != 0) {
          // Reported here with its reason, once; the work stops, for no
          // one would see the rest.
          progress_.clear();
          fail_file("write", out_name_, errno != 0 ? errno : EIO);
          // Standard output is checked once more at the end (command.cpp),
          // which must not report it again; a file keeps its error, so
          // that it is not put in place.
          if (out_ == stdout) std::clearerr(out_);
          output_failed_ = true;
          go_on = false;
        }
      }
    }
    progress_.update(succeeded_ + failed_);
    return go_on;
  }

  int finish() {
    if (output_failed_) return 1;
    std::string summary = "protkit: " + count_text(succeeded_, "structure", "structures") + ", " +
                          std::to_string(failed_) + " failed";
    const std::size_t left = paths_.size() - succeeded_ - failed_;
    if (left > 0) summary += ", " + std::to_string(left) + " not run (--fail-fast)";
    std::fprintf(stderr, "%s\n", summary.c_str());
    return failed_ > 0 ? 1 : 0;
  }

  const std::vector<std::string>& paths_;
  const BatchOptions& options_;
  const FileJob& job_;
  const StreamPart& part_;
  std::FILE* out_;
  const std::string& out_name_;
  ProgressLine progress_;
  bool out_on_terminal_;
  // The writer's own.
  std::size_t succeeded_ = 0, failed_ = 0;
  bool output_failed_ = false;

  std::mutex mutex_;
  std::condition_variable room_, done_;
  std::vector<Slot> slots_;        // file i in slot i % size, from written_ to next_
  std::size_t pending_bytes_ = 0;  // of the results done and not yet written
  std::size_t waiting_ = 0;  // workers waiting for room
  std::size_t next_ = 0;     // the next file a worker takes
  std::size_t written_ = 0;  // files taken by the writer
  bool stopped_ = false;
};

}  // namespace

void add_batch_options(CLI::App& sub, BatchOptions& options) {
  sub.add_option(
      "--list", options.list,
      "Also work on the files listed in this file, one path per line (- for standard input)");
  sub.add_option("--jobs", options.jobs,
                 "Structures worked on at once, each by a worker of its own (0: one per core); "
                 "the output does not change")
      ->check(CLI::Range(0, 1024))
      ->capture_default_str();
  sub.add_flag("--fail-fast", options.fail_fast, "Stop at the first file that fails");
  sub.add_flag("--quiet", options.quiet, "No progress line on standard error");
}

bool is_batch(const BatchOptions& options) {
  return options.files.size() > 1 || !options.list.empty();
}

bool batch_paths(const BatchOptions& options, std::vector<std::string>& paths) {
  paths = options.files;
  if (options.list.empty()) return true;
  const bool standard = options.list == "-";
  std::ifstream file;
  if (!standard) {
    if (const int error = input_problem(options.list); error != 0) {
      fail_file("read", options.list, error);
      return false;
    }
    file.open(options.list);
    if (!file) {
      fail_file("read", options.list, errno != 0 ? errno : EIO);
      return false;
    }
  }
  std::istream& in = standard ? std::cin : file;
  errno = 0;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) paths.push_back(std::move(line));
  }
  if (in.bad()) {
    fail_file("read", standard ? "standard input" : options.list, errno != 0 ? errno : EIO);
    return false;
  }
  // Nothing to work on is a failure, said as such: a list that came out
  // empty (a search that found nothing) must not pass for work done.
  if (paths.empty()) {
    fail_work((standard ? std::string("standard input") : options.list) + ": no files");
    return false;
  }
  return true;
}

int worker_count(int jobs) {
  if (jobs > 0) return jobs;
  // The cores this process may run on (a cluster's job, a container), not
  // every core of the machine.
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0 && CPU_COUNT(&allowed) > 0)
    return CPU_COUNT(&allowed);
  const unsigned cores = std::thread::hardware_concurrency();
  return cores > 0 ? static_cast<int>(cores) : 1;
}

int run_batch(const std::vector<std::string>& paths, const BatchOptions& options,
              const FileJob& job, const StreamPart& part, std::FILE* out,
              const std::string& out_name) {
  Batch batch(paths, options, job, part, out, out_name);
  return batch.run();
}

void run_files(const BatchOptions& options, const char* name, const FileJob& job,
               const StreamPart& part) {
  if (!is_batch(options)) {
    if (options.files.empty()) throw CLI::RequiredError(name);
    FileWork work;
    work.progress = !options.quiet;
    job(options.files.front(), work);
    if (work.failed) set_work_failed();
    return;
  }
  std::vector<std::string> paths;
  if (!batch_paths(options, paths)) return;
  if (run_batch(paths, options, job, part) != 0) set_work_failed();
}

}  // namespace protkit::cli
