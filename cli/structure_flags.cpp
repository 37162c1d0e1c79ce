// The record and layout options of the subcommands that read and write
// structure files.
#include "structure_flags.h"

#include <cerrno>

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

void save_structure(const std::string& target, const pdb_entry& entry,
                    const std::vector<const char*>& remarks, bool stamped) {
  OutputFile out(target);
  if (const int error = out.open(); error != 0) return fail_file("write", target, error);
  errno = 0;
  const int written = write_structure(out.write_path(), target, entry, remarks, stamped);
  // A value too wide for the PDB columns: the library has named the atom,
  // and nothing was written.
  if (written == -3) return set_work_failed();
  if (written != 0) return fail_file("write", target, errno != 0 ? errno : EIO);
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
