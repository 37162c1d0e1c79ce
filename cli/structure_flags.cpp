// The record and layout options of the subcommands that read and write
// structure files.
#include "structure_flags.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "files.h"

namespace protkit::cli {

void add_record_flags(CLI::App& sub, RecordFlags& flags) {
  CLI::Option* hetatm = sub.add_flag(
      "--hetatm", flags.hetatm, "Read HETATM records too (ligands, modified residues; not waters)");
  sub.add_flag("--water", flags.water, "With --hetatm: read HETATM waters too")->needs(hetatm);
  add_inflate_option(sub, flags.max_inflated);
}

void add_inflate_option(CLI::App& sub, unsigned long long& bound) {
  sub.add_option("--max-inflated", bound,
                 "The most text a gzip-compressed input may inflate to (default: 64 times its "
                 "size, at least 1G); k, M, G are powers of 1000, ki, Mi, Gi of 1024")
      ->transform(CLI::AsSizeValue(true))
      ->type_name("SIZE");
}

structure_options read_options(int atom_mode, int aa_only, const RecordFlags& flags) {
  structure_options o = structure_defaults;
  o.atom_mode = atom_mode;
  o.aa_only = aa_only;
  o.hetatm = flags.hetatm ? 1 : 0;
  o.water = flags.water ? 1 : 0;
  o.max_inflated = flags.max_inflated;
  return o;
}

void check_stamped(const std::string& target, bool stamped) {
  if (structure_write_options_for(target.c_str(), stamped ? 1 : 0, nullptr) != 0)
    throw CLI::ValidationError("--stamped", "writes PDB cards, and '" + target +
                                                "' names an mmCIF file: leave out --stamped, "
                                                "or name a PDB file");
}

int write_structure(const std::string& path, const std::string& target, const pdb_entry& entry,
                    const std::vector<const char*>& remarks, bool stamped) {
  write_options o = write_defaults;
  // The name the user gave decides the format (check_stamped has refused
  // stamped cards for an mmCIF name).
  structure_write_options_for(target.c_str(), stamped ? 1 : 0, &o);
  return put_structure(path.c_str(), &entry, remarks.data(), static_cast<int>(remarks.size()), &o);
}

namespace {

// The names of the chains the PDB layout cannot hold, each once, in order.
std::vector<std::string> long_chain_names(const pdb_entry& e) {
  std::vector<std::string> names;
  for (int c = 0; c < e.nchains && e.chains != nullptr; ++c) {
    if (pdb_chain_fits_pdb(&e.chains[c])) continue;
    const std::string name = pdb_chain_label(&e.chains[c]);
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  }
  return names;
}

// A tree whose long chain names are replaced by one-letter identifiers that
// no other chain uses (A-Z, a-z, 0-9 in that order): a view of `e` sharing
// its atoms, valid while `chains` and `names` live. False when the free
// identifiers run out.
bool shortened(const pdb_entry& e, const std::vector<std::string>& long_names,
               std::vector<pdb_chain>& chains, std::vector<std::string>& names, pdb_entry& out) {
  std::string taken;
  for (int c = 0; c < e.nchains; ++c)
    if (pdb_chain_fits_pdb(&e.chains[c])) taken += e.chains[c].chain_id;
  const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::string free;
  for (char c : letters)
    if (taken.find(c) == std::string::npos) free += c;
  if (free.size() < long_names.size()) return false;
  names.reserve(long_names.size());
  for (std::size_t k = 0; k < long_names.size(); ++k) {
    names.emplace_back(1, free[k]);
    std::fprintf(stderr, "protkit: chain '%s' written as chain '%c'\n", long_names[k].c_str(),
                 free[k]);
  }
  chains.assign(e.chains, e.chains + e.nchains);
  for (pdb_chain& c : chains) {
    if (pdb_chain_fits_pdb(&c)) continue;
    const auto k = static_cast<std::size_t>(
        std::find(long_names.begin(), long_names.end(), pdb_chain_label(&c)) - long_names.begin());
    c.chain_id = free[k];
    c.name = names[k].data();
  }
  out = e;
  out.chains = chains.data();
  return true;
}

}  // namespace

void save_structure(const std::string& target, const pdb_entry& entry,
                    const std::vector<const char*>& remarks, bool stamped, bool shorten) {
  // Column 22 holds one character: a longer chain name would merge chains
  // silently, so the PDB writers refuse it (nothing written) unless asked to
  // shorten the names.
  const std::vector<std::string> long_names =
      structure_names_mmcif(target.c_str()) ? std::vector<std::string>{} : long_chain_names(entry);
  std::vector<pdb_chain> chains;
  std::vector<std::string> names;
  pdb_entry short_entry{};
  const pdb_entry* written = &entry;
  if (!long_names.empty()) {
    std::string list;
    for (const auto& n : long_names) list += (list.empty() ? "'" : ", '") + n + "'";
    if (!shorten)
      return fail_work("cannot write " + target + ": the PDB format holds chain names of one " +
                       "character, and chain" + (long_names.size() == 1 ? " " : "s ") + list +
                       (long_names.size() == 1 ? " has a longer one" : " have longer ones") +
                       "; nothing written. Write mmCIF (a .cif file) to keep the names, or " +
                       "give --shorten-chains for one-letter identifiers");
    if (!shortened(entry, long_names, chains, names, short_entry))
      return fail_work("cannot write " + target + ": too many chains for one-letter identifiers (" +
                       list + "); nothing written. Write mmCIF (a .cif file) instead");
    written = &short_entry;
  }
  OutputFile out(target);
  if (const int error = out.open(); error != 0) return fail_file("write", target, error);
  errno = 0;
  const int status = write_structure(out.write_path(), target, *written, remarks, stamped);
  // A value too wide for the PDB columns: the library has named the atom,
  // and nothing was written.
  if (status == -3) return set_work_failed();
  if (status != 0) return fail_file("write", target, errno != 0 ? errno : EIO);
  if (const int error = out.commit(); error != 0) fail_file("write", target, error);
}

void save_text(const std::string& target, const std::string& text) {
  OutputFile out(target);
  if (const int error = out.open(); error != 0) return fail_file("write", target, error);
  std::FILE* f = out.stream();
  if (f == nullptr) return fail_file("write", target, errno != 0 ? errno : EIO);
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), f) != text.size())
    return fail_file("write", target, errno != 0 ? errno : EIO);
  if (const int error = out.commit(); error != 0) fail_file("write", target, error);
}

}  // namespace protkit::cli
