// How each file's output joins the one stream of a batch (see StreamPart in
// batch.h). Every part is the file's output as a single run writes it, so
// that its rows are byte for byte those of running the file alone.
#ifndef PROTKIT_CLI_BATCH_FORMATS_H
#define PROTKIT_CLI_BATCH_FORMATS_H

#include "batch.h"

namespace protkit::cli {

// CSV: a first column `file` (the path as given) on every row; the header
// line once, at the top, from the first file.
StreamPart csv_with_file_column();

// JSON Lines: each file's JSON object on one line.
StreamPart json_lines();

// Text: a heading "==> FILE <==" before each file's text, and an empty
// line between files.
StreamPart text_headings();

// PDB records: each file's records as one model, "MODEL n" to "ENDMDL",
// n counting the files written from 1, after a line
// "REMARK   1 FILE: PATH" that names the file.
StreamPart pdb_models();

// The JSON text on one line: the line ends and indentation between its
// tokens left out (a string holds no raw line end); one final line end.
std::string json_on_one_line(const std::string& json);

// The CSV text with `field` and a comma before every row; a quoted field's
// line ends belong to its row.
std::string csv_with_first_field(const std::string& csv, const std::string& field);

}  // namespace protkit::cli

#endif
