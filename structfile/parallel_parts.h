// Threads that share the passes of one read over a large text.  They are
// started once for the whole read, as starting a thread costs tens of
// microseconds and a read makes several passes.  In every pass the calling
// thread takes part 0 and each thread one further part, and the pass ends
// when every part has; what a part throws (std::bad_alloc) is thrown again
// in the calling thread then.  Where the system refuses a thread, there are
// fewer parts: parts() tells how many.  Made from a caller's thread_team,
// they start no threads: each pass is a run of the team.
#ifndef PROTKIT_STRUCTFILE_PARALLEL_PARTS_H
#define PROTKIT_STRUCTFILE_PARALLEL_PARTS_H

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "team_run.h"

namespace protkit::structfile {

class PartThreads {
 public:
  // Up to `parts` parts: the calling thread and parts - 1 threads.
  explicit PartThreads(std::size_t parts) {
    try {
      threads_.reserve(parts > 1 ? parts - 1 : 0);
      for (std::size_t k = 1; k < parts; ++k) threads_.emplace_back([this, k] { serve(k); });
    } catch (...) {
      // No more threads: fewer parts.
    }
    errors_.resize(threads_.size() + 1);
  }
  // `parts` parts on the team's threads (which may take several parts each).
  PartThreads(const thread_team& team, std::size_t parts) : team_(&team), team_parts_(parts) {}
  PartThreads(const PartThreads&) = delete;
  PartThreads& operator=(const PartThreads&) = delete;
  ~PartThreads() {
    finish();
    for (std::thread& t : threads_) t.join();
  }

  // Lets the threads end once the last pass is done, so that they are gone
  // by the time the destructor waits for them; run() must not follow.
  void finish() {
    if (team_ != nullptr) return;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    start_.notify_all();
  }

  std::size_t parts() const { return team_ != nullptr ? team_parts_ : threads_.size() + 1; }

  // fn(k) for every k in [0, parts()), each on its own thread.
  template <class Fn>
  void run(Fn&& fn) {
    if (team_ != nullptr) return team_run(*team_, team_parts_, fn);
    auto call = [](void* f, std::size_t k) { (*static_cast<Fn*>(f))(k); };
    {
      std::lock_guard<std::mutex> lock(mutex_);
      job_ = call;
      job_data_ = &fn;
      pending_ = threads_.size();
      ++pass_;
    }
    start_.notify_all();
    guarded(0);
    {
      std::unique_lock<std::mutex> lock(mutex_);
      done_.wait(lock, [this] { return pending_ == 0; });
    }
    for (std::exception_ptr& e : errors_)
      if (e) {
        const std::exception_ptr first = e;
        for (std::exception_ptr& other : errors_) other = nullptr;
        std::rethrow_exception(first);
      }
  }

 private:
  void guarded(std::size_t k) {
    try {
      job_(job_data_, k);
    } catch (...) {
      errors_[k] = std::current_exception();
    }
  }

  void serve(std::size_t k) {
    unsigned long seen = 0;
    for (;;) {
      {
        std::unique_lock<std::mutex> lock(mutex_);
        start_.wait(lock, [&] { return stop_ || pass_ != seen; });
        if (stop_) return;
        seen = pass_;
      }
      guarded(k);
      bool last = false;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        last = --pending_ == 0;
      }
      if (last) done_.notify_one();
    }
  }

  std::mutex mutex_;
  std::condition_variable start_, done_;
  void (*job_)(void*, std::size_t) = nullptr;
  void* job_data_ = nullptr;
  std::size_t pending_ = 0;
  unsigned long pass_ = 0;
  bool stop_ = false;
  std::vector<std::exception_ptr> errors_;
  std::vector<std::thread> threads_;
  const thread_team* team_ = nullptr;
  std::size_t team_parts_ = 0;
};

}  // namespace protkit::structfile

#endif
