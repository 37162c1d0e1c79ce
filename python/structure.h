// The Structure of the Python module: a structfile tree owned by Python,
// with its coordinates as a NumPy array that the other bindings read.
#ifndef PROTKIT_PYTHON_STRUCTURE_H
#define PROTKIT_PYTHON_STRUCTURE_H

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <protkit/structfile.h>

namespace protkit::python {

struct EntryRelease {
  void operator()(pdb_entry* e) const { free_pdb(e); }
};
using EntryPtr = std::unique_ptr<pdb_entry, EntryRelease>;

class Structure {
 public:
  Structure(EntryPtr entry, std::string label);

  // The tree with the coordinates of `coords` written into its atoms; read
  // it with the GIL held (another thread may change the array otherwise).
  // Raises ValueError while an atom whose coordinates could not be read
  // (read with unreadable='nan') has not been given finite ones.
  const pdb_entry& synced();
  // synced(), once every coordinate is a finite number (finite_xyz): what
  // the computations use, whose results NaN or an infinity would spoil
  // without a word.
  const pdb_entry& checked();
  const pdb_entry& entry() const { return *entry_; }
  const std::string& label() const { return label_; }
  std::size_t natoms() const { return natoms_; }
  // What Python gets as `coords`: a new view of the structure's own array
  // at each access.  A view owns no data, so NumPy refuses to resize it.
  pybind11::array_t<float> coords() const;
  void set_coords(const pybind11::object& value);
  // The 3 x natoms coordinates, once the structure's own array is checked
  // to be as it was made (its shape, type and place in memory: NumPy lets
  // `coords.base.resize(..., refcheck=False)` reallocate it); ValueError
  // otherwise.  Read them with the GIL held.
  const float* xyz() const;
  // xyz(), once every atom read as NaN has been given coordinates; else a
  // ValueError naming the first that has not.
  const float* readable_xyz() const;
  // xyz(), once every atom's coordinates are finite numbers; else a
  // ValueError naming the first atom that has NaN or an infinity (the
  // unreadable ones first, with their own reason).
  const float* finite_xyz() const;
  // The text that names atom i in messages: "atom 12 (CA of residue 3 in
  // chain 'A') of FILE".
  std::string atom_text(std::size_t i) const;

 private:
  EntryPtr entry_;
  std::string label_;  // the file it came from, for messages and repr
  std::size_t natoms_ = 0;
  pybind11::array_t<float> coords_;  // natoms x 3, never handed out itself
  const float* data_ = nullptr;      // where coords_ keeps them
  std::vector<std::size_t> unread_;  // atoms read as NaN (unreadable='nan')
};

// The Structure of a Python argument, or a TypeError naming `what` and the
// type given.
Structure& structure_of(const pybind11::object& value, const char* what);

// A ValueError "no chain 'Z' in the first model of LABEL" unless `chain`
// is "" (every chain) or names a chain of the structure's first model.
void require_chain(const Structure& s, const std::string& chain);

// A chain identifier argument: "" for None, else its one character, or a
// ValueError naming `what`.
std::string chain_argument(const pybind11::object& id, const char* what);

// The text of one character field: the character itself, a blank kept as a
// blank; a field never set (0) reads as a blank too.
std::string char_text(char c);

// A NumPy array of `n` fixed-width unicode texts ("<U{width}"), filled by
// `fill(i, out)` which writes up to `width` bytes of text i; each byte is
// taken as one code point (the files are ASCII; other bytes stay visible).
template <typename Fill>
pybind11::array text_array(std::size_t n, std::size_t width, Fill&& fill) {
  pybind11::array out(pybind11::dtype("<U" + std::to_string(width)),
                      std::vector<pybind11::ssize_t>{static_cast<pybind11::ssize_t>(n)});
  auto* data = static_cast<std::uint32_t*>(out.mutable_data());
  std::memset(data, 0, n * width * sizeof(std::uint32_t));
  std::string text;
  for (std::size_t i = 0; i < n; ++i) {
    text.clear();
    fill(i, text);
    for (std::size_t k = 0; k < text.size() && k < width; ++k)
      data[i * width + k] = static_cast<unsigned char>(text[k]);
  }
  return out;
}

// Where each chain's atoms begin in the structure's arrays: chain c's at
// start[c], and start[nchains] the number of atoms.
std::vector<std::size_t> chain_starts(const pdb_entry& e);

// "using model 1 of 10 (FILE)" when the tree holds more than one model
// (the surface then takes the first), as protkit sasa says it; else "".
std::string model_note(const pdb_entry& e, const std::string& label);

// The model number a call's `model` argument asks for: `if_none` when it is
// None; else it must be an int (not a bool) of at least 1, or TypeError /
// ValueError says why not.
int model_number(const pybind11::object& model, int if_none);

// The chain names a `chains=` argument asks for (protkit.sasa and
// sasa_frames alike): none for None (every chain), an iterable of full
// names, or one text: the full name of a chain of `e`, else one-character
// names side by side; an empty choice or a bad name is a ValueError.
std::vector<std::string> wanted_chains(const pybind11::object& chains, const pdb_entry& e);

void bind_structure(pybind11::module_& m);

}  // namespace protkit::python

#endif
