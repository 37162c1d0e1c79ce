// Threads started once for a run and handed the short parallel stretches of
// its work one after another: starting threads costs tens of microseconds
// each here, as much as a stretch of formatting saves.  The libraries borrow
// them too (team()), so that one command starts its threads once for the
// reading, the computation and the output.
#ifndef PROTKIT_CLI_WORKER_POOL_H
#define PROTKIT_CLI_WORKER_POOL_H

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

#include <protkit/thread_team.h>

namespace protkit::cli {

class WorkerPool {
 public:
  // Up to threads - 1 helpers beside the calling thread, started in the
  // background so that the caller goes on meanwhile. 0 or 1: none.
  explicit WorkerPool(int threads);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // The threads that share a run's work, the calling one included.
  int threads() const { return threads_; }

  // Runs work(p) for every p in [0, parts): the calling thread takes part 0,
  // then it and the helpers take the others as they come. Returns when all are done,
  // throwing the first exception a part threw.
  void run(std::size_t parts, const std::function<void(std::size_t)>& work);

  // The next run is the last one for the helpers: they stop as soon as its
  // parts are done, while the caller goes on, instead of being woken only to
  // stop at the pool's end (which takes long when they sleep). Runs after
  // that one are done by the calling thread alone.
  void retire();

  // The pool as a team the libraries' records take: its runs are run().
  const thread_team& team() const { return team_; }

 private:
  void serve();
  // Takes parts of the job until none is left; `lock` is held between parts.
  void take_parts(std::unique_lock<std::mutex>& lock);

  int threads_;
  std::mutex mutex_;
  std::condition_variable wake_, finished_;
  const std::function<void(std::size_t)>* job_ = nullptr;
  std::size_t parts_ = 0, next_ = 0, done_ = 0;
  std::exception_ptr error_;
  bool stop_ = false, retiring_ = false;
  std::thread starter_;
  thread_team team_;
};

}  // namespace protkit::cli

#endif
