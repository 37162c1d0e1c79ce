// A handful of threads kept for one run (see worker_pool.h).
#include "worker_pool.h"

#include <vector>

namespace protkit::cli {

WorkerPool::WorkerPool(int threads) : threads_(threads > 1 ? threads : 1) {
  team_.threads = threads_;
  team_.data = this;
  team_.run = [](void* data, std::size_t parts, thread_team_part part, void* part_data) {
    static_cast<WorkerPool*>(data)->run(parts, [&](std::size_t k) { part(part_data, k); });
  };
  if (threads_ == 1) return;
  try {
    // One thread starts the others and then helps, so the caller does not
    // wait for their start.
    starter_ = std::thread([this] {
      std::vector<std::thread> helpers;
      try {
        for (int t = 2; t < threads_; ++t) helpers.emplace_back(&WorkerPool::serve, this);
      } catch (const std::exception&) {
        // Fewer helpers: the parts are shared among those there are.
      }
      serve();
      for (auto& t : helpers) t.join();
    });
  } catch (const std::exception&) {
    // No helper at all: the calling thread does every part.
  }
}

void WorkerPool::retire() {
  std::lock_guard<std::mutex> lock(mutex_);
  retiring_ = true;
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  if (starter_.joinable()) starter_.join();
}

void WorkerPool::take_parts(std::unique_lock<std::mutex>& lock) {
  while (next_ < parts_) {
    const std::size_t part = next_++;
    const auto* job = job_;
    lock.unlock();
    std::exception_ptr error;
    try {
      (*job)(part);
    } catch (...) {
      error = std::current_exception();
    }
    lock.lock();
    if (error && !error_) error_ = error;
    if (++done_ == parts_) finished_.notify_all();
  }
}

void WorkerPool::serve() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stop_ || next_ < parts_; });
    take_parts(lock);  // the parts of a last run too
    if (stop_) return;
  }
}

void WorkerPool::run(std::size_t parts, const std::function<void(std::size_t)>& work) {
  if (parts == 0) return;
  std::unique_lock<std::mutex> lock(mutex_);
  job_ = &work;
  parts_ = parts;
  next_ = 0;
  done_ = 0;
  error_ = nullptr;
  if (retiring_) stop_ = true;
  if (parts > 1 || stop_) wake_.notify_all();
  // Part 0 here first: the libraries report progress from it, on the
  // thread that called them.
  next_ = 1;
  lock.unlock();
  std::exception_ptr first;
  try {
    work(0);
  } catch (...) {
    first = std::current_exception();
  }
  lock.lock();
  if (first && !error_) error_ = first;
  if (++done_ == parts_) finished_.notify_all();
  take_parts(lock);
  finished_.wait(lock, [this] { return done_ == parts_; });
  job_ = nullptr;
  std::exception_ptr error = error_;
  error_ = nullptr;
  lock.unlock();
  if (error) std::rethrow_exception(error);
}

}  // namespace protkit::cli
