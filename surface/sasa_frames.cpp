// SasaFramesRun: the surface job frame after frame, the frames shared out
// over threads, each thread on a copy of the tree of its own.
#include "sasa_frames.h"

#include <protkit/structfile.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "sasa_job_internal.h"

namespace protkit::surface {
namespace {

struct JobResultRelease {
  void operator()(SasaJobResult* r) const { SasaJobResultFree(r); }
};
using JobResultPtr = std::unique_ptr<SasaJobResult, JobResultRelease>;

// unique_ptr calls a deleter only for a non-null pointer, so a failed fopen never reaches fclose.
struct FileClose {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

// A tree whose chains and atoms are copies (the rest shared with the
// original, which it only reads), so that a thread can put a frame's
// coordinates into it.
class Scratch {
 public:
  // The entry is copied whole first, then its chains pointer is turned to the copied records, and
  // each record's atoms pointer to the copied atoms. A copy of a Scratch would still point into
  // the Scratch it was copied from, so each thread constructs its own from the original tree.
  explicit Scratch(const pdb_entry& e) : entry_(e) {
    const int nchains = e.chains != nullptr ? e.nchains : 0;
    chains_.assign(e.chains, e.chains + nchains);
    // Sized once for every chain, so a null chain array, counted as no chains, gives an empty
    // tree.
    atoms_.resize(static_cast<size_t>(nchains));
    for (int c = 0; c < nchains; ++c) {
      const pdb_chain& from = e.chains[c];
      if (from.natoms > 0 && from.atoms != nullptr)
        atoms_[static_cast<size_t>(c)].assign(from.atoms, from.atoms + from.natoms);
      chains_[static_cast<size_t>(c)].atoms = atoms_[static_cast<size_t>(c)].data();
    }
    entry_.chains = chains_.data();
    entry_.nchains = nchains;
  }

  // The tree with the frame's coordinates (natoms x 3) in its atoms.
  const pdb_entry& with(const float* xyz) {
    // Takes three floats per atom, chain after chain: with chains of 10 and 5 atoms, the second
    // chain starts at float 30. Nothing here checks the length, so frames_problem must have
    // matched the atom counts first. The returned tree is the same one each time, and the next
    // call overwrites its coordinates, so a job must finish before the next frame goes in.
    for (auto& chain : atoms_)
      for (pdb_atom& a : chain) {
        a.x = *xyz++;
        a.y = *xyz++;
        a.z = *xyz++;
      }
    return entry_;
  }

 private:
  pdb_entry entry_;
  std::vector<pdb_chain> chains_;
  std::vector<std::vector<pdb_atom>> atoms_;
};

long atom_total(const pdb_entry& e) {
  long n = 0;
  // Counts the atoms of every model and chain, whichever of them the job selects, because a frame
  // carries coordinates for the whole tree.
  for (int c = 0; e.chains != nullptr && c < e.nchains; ++c) n += e.chains[c].natoms;
  return n;
}

// "atom 12 (CA of residue 3 in chain 'A')" for atom i of the tree.
std::string atom_text(const pdb_entry& e, long i) {
  for (int c = 0; c < e.nchains; ++c) {
    // Steps over whole chains until i falls inside one: with chains of 10 and 5 atoms, atom 12
    // becomes index 2 of the second chain.
    if (i >= e.chains[c].natoms) {
      i -= e.chains[c].natoms;
      continue;
    }
    const pdb_atom& a = e.chains[c].atoms[i];
    // A blank chain may be stored as a zero byte, which would end the message early for a C
    // reader, so it is shown as a space.
    const char id = e.chains[c].chain_id == '\0' ? ' ' : e.chains[c].chain_id;
    return "atom " + std::to_string(a.serial) + " (" + a.name + " of residue " +
           std::to_string(a.res_num) + " in chain '" + std::string(1, id) + "')";
  }
  return "atom " + std::to_string(i);
}

// What is wrong with the request beyond what the job itself checks, or "".
std::string frames_problem(const pdb_entry& e, const SasaFramesRequest& q) {
  // The order matters: the frame count, atom count and pointer are settled before the loop below
  // reads any coordinate.
  if (q.nframes < 1) return "no frames given";
  const long natoms = atom_total(e);
  if (q.natoms != natoms)
    return "the frames hold " + std::to_string(q.natoms) + " atoms, and the structure " +
           std::to_string(natoms);
  if (q.coords == nullptr) return "no coordinates given";
  if (q.job.ninterfaces != 0) return "interfaces are not computed frame by frame";
  if (q.job.nunread != 0) return "the frames give every atom its coordinates: no unread atoms";
  const size_t per_frame = 3 * static_cast<size_t>(natoms);
  for (long k = 0; k < q.nframes; ++k) {
    const float* xyz = q.coords + static_cast<size_t>(k) * per_frame;
    // i counts floats, so i / 3 is the atom: float 37 is the y of atom 12.
    for (size_t i = 0; i < per_frame; ++i)
      if (!std::isfinite(xyz[i]))
        return "frame " + std::to_string(k) + ": " + atom_text(e, static_cast<long>(i / 3)) +
               " has a coordinate that is not a finite number";
  }
  return {};
}

// The job's failure as the frames' failure.
void take_failure(SasaFramesResult& out, const SasaJobResult& r, const std::string& prefix) {
  // The message can come out NULL when there is no room for it, so callers test it after this
  // call.
  out.status = r.status;
  out.message = heap_text(prefix + (r.message != nullptr ? r.message : "the job failed"));
}

}  // namespace
}  // namespace protkit::surface

extern "C" SasaFramesResult* SasaFramesRun(const pdb_entry* entry,
                                           const SasaFramesRequest* request) {
  using namespace protkit::surface;
  auto* out = static_cast<SasaFramesResult*>(std::calloc(1, sizeof(SasaFramesResult)));
  if (out == nullptr) return nullptr;
  // Replaces any earlier message. When even the message finds no room, the result is released and
  // NULL returned, so the caller never gets a failure without a text.
  auto fail = [&](int status, const std::string& message) {
    out->status = status;
    std::free(out->message);
    out->message = heap_text(message);
    if (out->message == nullptr) {
      SasaFramesResultFree(out);
      return static_cast<SasaFramesResult*>(nullptr);
    }
    return out;
  };
  if (entry == nullptr || request == nullptr)
    return fail(SASA_JOB_BAD_REQUEST, "no structure given");
  const SasaFramesRequest& q = *request;
  try {
    if (const std::string problem = frames_problem(*entry, q); !problem.empty())
      return fail(SASA_JOB_BAD_REQUEST, problem);
    const long nframes = q.nframes;
    const size_t per_frame = 3 * static_cast<size_t>(q.natoms);

    // The first frame on this thread with the request's threads: it checks
    // the request, writes the loader's warnings and gives the rows.
    SasaJobRequest first = q.job;
    // `each` is copied from this request below, so the later frames run without a progress
    // callback too.
    first.progress = nullptr;
    Scratch scratch(*entry);
    // The chain labels in the rows point into the job result's own names, not into the tree, so
    // the rows may outlive scratch.
    JobResultPtr rows(SasaJobRun(&scratch.with(q.coords), &first));
    if (!rows) throw std::bad_alloc();
    if (rows->status != SASA_JOB_OK) {
      take_failure(*out, *rows, "");
      if (out->message == nullptr) {
        SasaFramesResultFree(out);
        return nullptr;
      }
      return out;
    }
    const size_t nres = static_cast<size_t>(rows->nresidues);
    // This can be smaller than q.natoms, since the job may leave out hydrogens, chains or other
    // models. At 0, without per_atom, the atom loop in keep does nothing and atom_areas stays
    // NULL.
    const size_t natoms = q.job.per_atom ? static_cast<size_t>(rows->natoms) : 0;
    const size_t frames = static_cast<size_t>(nframes);
    out->nframes = nframes;
    out->totals = static_cast<double*>(std::calloc(frames, sizeof(double)));
    // The extra element keeps the size above zero, so a NULL here means no memory and not an empty
    // request.
    out->residue_areas = static_cast<double*>(std::calloc(frames * nres + 1, sizeof(double)));
    if (q.job.per_atom)
      out->atom_areas = static_cast<double*>(std::calloc(frames * natoms + 1, sizeof(double)));
    if (out->totals == nullptr || out->residue_areas == nullptr ||
        (q.job.per_atom && out->atom_areas == nullptr))
      throw std::bad_alloc();
    auto keep = [&](size_t k, const SasaJobResult& r) {
      out->totals[k] = r.total;
      // Row k starts at k * nres: with 5 residues, residue 3 of frame 2 lands at index 13.
      for (size_t i = 0; i < nres; ++i) out->residue_areas[k * nres + i] = r.residues[i].area;
      for (size_t i = 0; i < natoms; ++i) out->atom_areas[k * natoms + i] = r.atoms[i].area;
    };
    keep(0, *rows);

    // The other frames, one job each on one thread; the loader's warnings
    // were said with the first frame.
    std::unique_ptr<std::FILE, FileClose> quiet(std::fopen("/dev/null", "w"));
    SasaJobRequest each = first;
    each.threads = 1;
    each.messages = quiet.get();
    // Frame 0 is already kept, so claims start at 1. Each fetch_add hands a frame to one thread
    // alone, so the threads write separate rows through keep and need no lock for it.
    std::atomic<long> next{1};
    std::atomic<bool> stop{false};
    std::mutex failure_lock;
    long failed_frame = -1;
    JobResultPtr failure;
    bool no_room = false;
    auto work = [&]() {
      // An exception leaving a thread's function would end the process, and one leaving this call
      // on the calling thread would skip the joins, with the same end.
      try {
        Scratch own(*entry);
        for (;;) {
          const long k = next.fetch_add(1);
          if (k >= nframes || stop) return;
          JobResultPtr r(
              SasaJobRun(&own.with(q.coords + static_cast<size_t>(k) * per_frame), &each));
          // The counts must match the first frame's, because keep uses those as row lengths and as
          // the bounds for reading r.
          if (r && r->status == SASA_JOB_OK && static_cast<size_t>(r->nresidues) == nres &&
              (!q.job.per_atom || static_cast<size_t>(r->natoms) == natoms)) {
            keep(static_cast<size_t>(k), *r);
            continue;
          }
          std::lock_guard<std::mutex> hold(failure_lock);
          // The other threads see this at their next claim; a frame already being computed is
          // finished first.
          stop = true;
          if (failed_frame < 0 || k < failed_frame) {
            failed_frame = k;
            if (r)
              failure = std::move(r);
            else
              no_room = true;
          }
          return;
        }
      } catch (...) {
        std::lock_guard<std::mutex> hold(failure_lock);
        stop = true;
        no_room = true;
      }
    };
    // The calling thread works too, hence the last - 1: 8 threads and 4 frames give min(8, 3) - 1
    // = 2 helpers for frames 1 to 3. A single frame gives -1 and starts none.
    long helpers_wanted = std::min<long>(q.job.threads < 1 ? 1 : q.job.threads, nframes - 1) - 1;
    std::vector<std::thread> helpers;
    for (long t = 0; t < helpers_wanted; ++t) {
      try {
        helpers.emplace_back(work);
      } catch (...) {
        break;  // the system refused a thread: fewer share the frames
      }
    }
    if (nframes > 1) work();
    // The joins come before failure and no_room are read without the lock, and before the locals
    // that work refers to go away.
    for (auto& t : helpers) t.join();
    if (failure && failure->status != SASA_JOB_OK) {
      take_failure(*out, *failure, "frame " + std::to_string(failed_frame) + ": ");
      if (out->message == nullptr) {
        SasaFramesResultFree(out);
        return nullptr;
      }
      return out;
    }
    if (no_room || failure) throw std::bad_alloc();
    // Ownership passes to the result only once every frame is done; until then rows frees itself
    // on any way out.
    out->rows = rows.release();
    out->status = SASA_JOB_OK;
    return out;
  } catch (...) {
    // Arrays already allocated stay attached to the result and go when the caller releases it.
    return fail(SASA_JOB_OUT_OF_MEMORY, "out of memory");
  }
}

// Works on a partly filled result too: calloc left every unset pointer NULL, which std::free
// ignores.
extern "C" void SasaFramesResultFree(SasaFramesResult* result) {
  if (result == nullptr) return;
  SasaJobResultFree(result->rows);
  std::free(result->message);
  std::free(result->totals);
  std::free(result->residue_areas);
  std::free(result->atom_areas);
  std::free(result);
}
