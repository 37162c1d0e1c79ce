#include "temporary_files.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace protkit::cli {
namespace {

// More than any subcommand holds at once (an output and a plot).
constexpr int kSlots = 16;
std::atomic<char*> slots[kSlots];
static_assert(std::atomic<char*>::is_always_lock_free, "the signal handler needs lock-free slots");

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void remove_temporaries(int signal_number) {
  // Each name is taken by one side only: here, or by release_temporary.
  for (auto& slot : slots)
    if (char* path = slot.exchange(nullptr)) unlink(path);
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  sigaction(signal_number, &default_action, nullptr);
  // Delivered when the handler returns, the signal now blocked in it.
  raise(signal_number);
}

void install_handlers() {
  struct sigaction ours {};
  ours.sa_handler = remove_temporaries;
  sigemptyset(&ours.sa_mask);
  for (const int s : kSignals) sigaddset(&ours.sa_mask, s);
  for (const int s : kSignals) {
    struct sigaction before {};
    if (sigaction(s, nullptr, &before) != 0) continue;
    const bool defaulted = (before.sa_flags & SA_SIGINFO) == 0 && before.sa_handler == SIG_DFL;
    if (defaulted) sigaction(s, &ours, nullptr);
  }
}

}  // namespace

int guard_temporary(const std::string& path) {
  static std::once_flag installed;
  std::call_once(installed, install_handlers);
  char* copy = strdup(path.c_str());
  if (copy == nullptr) return -1;
  for (int i = 0; i < kSlots; ++i) {
    char* empty = nullptr;
    if (slots[i].compare_exchange_strong(empty, copy)) return i;
  }
  std::free(copy);
  return -1;
}

HeldSignals::HeldSignals() {
  static_assert(sizeof(sigset_t) <= sizeof before_, "room for a signal mask");
  sigset_t held;
  sigemptyset(&held);
  for (const int s : kSignals) sigaddset(&held, s);
  pthread_sigmask(SIG_BLOCK, &held, reinterpret_cast<sigset_t*>(before_));
}

HeldSignals::~HeldSignals() {
  pthread_sigmask(SIG_SETMASK, reinterpret_cast<const sigset_t*>(before_), nullptr);
}

void release_temporary(int slot) {
  if (slot < 0 || slot >= kSlots) return;
  // Null when the handler took it, which then ends the process.
  std::free(slots[slot].exchange(nullptr));
}

}  // namespace protkit::cli
