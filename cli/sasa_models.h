// protkit sasa --models and --join-models: which models a run computes, and
// how the reports of several models make one output. Each model is
// computed alone (its rows equal those of the model written out alone) and
// its report is the one of a single model, under its number:
//   text  a heading "MODEL N" before each model's report, an empty line
//         between models;
//   csv   a first column `model` on every row (the heading line once, from
//         the first model), as a batch adds its column `file`;
//   json  an array of the models' reports, each with "model": N;
//   asa   each model's lines between "MODEL N" and "ENDMDL";
//   pdb   each model's records between "MODEL N" and "ENDMDL", after the
//         remarks that say what the columns hold.
// --format rsa holds one model and is refused with --models.
#ifndef PROTKIT_CLI_SASA_MODELS_H
#define PROTKIT_CLI_SASA_MODELS_H

#include <protkit/structfile.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace protkit::cli::sasa {

// "" when `text` is a --models value ("all", or model numbers and ranges
// of them "1,3-5", each number at least 1 and listed once), else what is
// wrong with it.
std::string models_problem(const std::string& text);

// The model numbers `text` (a --models value) asks for, in the order
// given ("all": the file's models in file order). A number the file lacks
// sets `problem` to "no model 7 in FILE (its models: 1-10)".
std::vector<int> chosen_models(const pdb_entry& entry, const std::string& text,
                               const std::string& file, std::string& problem);

// The reports of the models, each (number, text as one model writes it),
// as one output in `format` (see the header).
void write_models(const std::string& format, const std::vector<std::pair<int, std::string>>& models,
                  std::FILE* out);

// A PDB file of the models' records (number, ATOM/HETATM and TER lines):
// the remarks, then each model between "MODEL N" and "ENDMDL".
void write_pdb_file(const std::vector<std::pair<int, std::string>>& models, std::FILE* out);

}  // namespace protkit::cli::sasa

#endif
