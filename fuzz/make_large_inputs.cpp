// Writes the replay inputs that are too large to keep in git, one folder per
// fuzz target under the folder named on the command line:
//
//   get_pdb, modelcleave,  70,000 ATOM records in one chain
//   python_read
//   chainbuild             1001 C-alpha lines (one more than the store holds)
//   textflip               2000 lines of 2000 columns (the largest accepted),
//                          and 2001 lines (refused)
//   batch_list             70,000 paths
//   every target           one line of 100,000 columns, shaped for its reader
//
// Exit status 0, or 1 when a file cannot be written.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

bool write(const fs::path& dir, const std::string& name, const std::string& text) {
  fs::create_directories(dir);
  std::ofstream out(dir / name, std::ios::binary);
  out << text;
  out.close();
  if (!out) std::fprintf(stderr, "fuzz_make_large_inputs: cannot write %s\n", (dir / name).c_str());
  return static_cast<bool>(out);
}

std::string atom_line(int serial, const char* name, const char* residue, int res_num, double x,
                      double y, double z) {
  char line[96];
  std::snprintf(line, sizeof line,
                "ATOM  %5d %-4s %3s A%4d    %8.3f%8.3f%8.3f  1.00 20.00           C\n", serial,
                name, residue, res_num, x, y, z);
  return line;
}

// Seven atoms per residue on a loose helix, so the coordinates stay within
// their columns: 10,000 residues take residue numbers up to 10000.
std::string one_chain_of_atoms(int count) {
  static const char* names[] = {" N", " CA", " C", " O", " CB", " CG", " CD"};
  std::string text = "HEADER    GENERATED                               18-DEC-26   XXXX\n";
  for (int i = 0; i < count; ++i) {
    const int residue = i / 7 + 1;
    const double t = i * 0.1;
    text += atom_line(i + 1, names[i % 7], "LYS", residue % 10000, 20.0 * (t - static_cast<int>(t)),
                      (i % 500) * 0.5, i * 0.01);
  }
  return text + "TER\nEND\n";
}

std::string calpha_lines(int count) {
  std::string text;
  for (int i = 0; i < count; ++i)
    text += atom_line(i + 1, " CA", "ALA", i + 1, 3.8 * (i % 10), 3.8 * ((i / 10) % 10),
                      3.8 * (i / 100));
  return text;
}

std::string rows(int count, int width) {
  std::string text;
  for (int i = 0; i < count; ++i)
    text += std::string(static_cast<std::size_t>(width), static_cast<char>('a' + i % 26)) + "\n";
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "Usage: fuzz_make_large_inputs FOLDER\n");
    return 2;
  }
  const fs::path root = argv[1];
  const std::string wide(100000, '7');
  const std::string atoms = one_chain_of_atoms(70000);
  const std::string pdb_wide = "ATOM      1  CA  ALA A   1    " + wide + "\n";
  bool ok = true;
  ok &= write(root / "get_pdb", "atoms_70000_one_chain.pdb", atoms);
  ok &= write(root / "get_pdb", "line_100000_columns.pdb",
              pdb_wide + atom_line(2, " CA", "GLY", 2, 1, 2, 3));
  ok &= write(root / "modelcleave", "atoms_70000_one_chain.pdb", atoms);
  ok &= write(root / "modelcleave", "line_100000_columns.pdb", "TER" + wide + "\n" + wide + "\n");
  ok &= write(root / "chainbuild", "calpha_1001_lines.pdb", calpha_lines(1001));
  ok &= write(root / "chainbuild", "line_100000_columns.pdb",
              calpha_lines(2) + pdb_wide + calpha_lines(3));
  ok &=
      write(root / "blockpick", "line_100000_columns.aln", "Block 1\nSEED:" + wide + "\nBlock 2\n");
  ok &= write(root / "blockcleave", "line_100000_columns.aln",
              "Block " + wide + "\nSEED:\nBlock 2\n" + wide + "\n");
  ok &= write(root / "textflip", "lines_2000_of_2000_columns.dat", rows(2000, 2000));
  ok &= write(root / "textflip", "lines_2001.dat", rows(2001, 3));
  ok &= write(root / "textflip", "line_100000_columns.dat", "ab\n" + wide + "\n");
  std::string wide_row;
  for (int i = 0; i < 50000; ++i) wide_row += "1 ";
  ok &= write(root / "embed_matrix", "line_100000_columns.txt", wide_row + "\n");
  ok &= write(root / "protkit_cli", "line_100000_columns",
              std::string("embed\nd.txt\n--quiet") + '\0' + wide_row + "\n");
  ok &= write(root / "python_read", "atoms_70000_one_chain.pdb", atoms);
  ok &= write(root / "python_read", "line_100000_columns.pdb", "ATOM  " + wide + "\n");
  ok &= write(root / "mmcif", "line_100000_columns.cif",
              "data_wide\nloop_\n_atom_site.group_PDB\n_atom_site.id\nATOM " + wide + "\n");
  ok &= write(root / "gzip", "line_100000_columns", wide);
  std::string many_lines;
  for (int i = 0; i < 70000; ++i) many_lines += "s" + std::to_string(i) + ".pdb\r\n\n";
  ok &= write(root / "batch_list", "lines_70000.txt", many_lines);
  ok &= write(root / "batch_list", "line_100000_columns.txt", wide + "\n");
  return ok ? 0 : 1;
}
