// Runs a C++ callable on a thread_team: fn(k) for every k in [0, parts),
// k 0 on the calling thread.  What a part throws (std::bad_alloc) is held
// and thrown again on the calling thread once the run is over, the part
// with the lowest k first, as if the parts had run in turn.
#ifndef PROTKIT_COMMON_TEAM_RUN_H
#define PROTKIT_COMMON_TEAM_RUN_H

#include <cstddef>
#include <exception>
#include <type_traits>
#include <vector>

#include <protkit/thread_team.h>

namespace protkit {

template <class Fn>
void team_run(const thread_team& team, std::size_t parts, Fn&& fn) {
  if (parts == 0) return;
  using Call = std::remove_reference_t<Fn>;
  struct Run {
    Call* fn;
    std::vector<std::exception_ptr> errors;
  } run{&fn, std::vector<std::exception_ptr>(parts)};
  auto part = [](void* data, std::size_t k) {
    Run& r = *static_cast<Run*>(data);
    try {
      (*r.fn)(k);
    } catch (...) {
      r.errors[k] = std::current_exception();
    }
  };
  team.run(team.data, parts, part, &run);
  for (std::exception_ptr& e : run.errors)
    if (e) std::rethrow_exception(e);
}

// The team to use for a call asked to share its work among `threads`: the
// lent one when it has more than one thread, else none.
inline const thread_team* shared_team(const thread_team* team) {
  return team != nullptr && team->threads > 1 && team->run != nullptr ? team : nullptr;
}

}  // namespace protkit

#endif
