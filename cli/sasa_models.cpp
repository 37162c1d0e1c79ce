// protkit sasa --models: the models asked for and their reports joined.
#include "sasa_models.h"

#include <protkit/sasa_job.h>

#include <algorithm>
#include <cstdlib>
#include <set>

#include "batch_formats.h"

namespace protkit::cli::sasa {
namespace {

// A run of model numbers, from .. to (one number: from == to).
struct Span {
  // Both ends are included. Once read_spans has stored a span, 1 <= from <= to holds and it shares
  // no number with the others.
  long from, to;
};

// Model numbers go up to 9 digits: more is no model of any file.
constexpr std::size_t kDigits = 9;

// Reads "1,3-5" into spans; "" or what is wrong.
std::string read_spans(const std::string& text, std::vector<Span>& spans) {
  const std::string shape =
      "--models takes 'all' or model numbers and ranges such as '1,3-5', not '" + text + "'";
  std::size_t at = 0;
  // Reads digits from at onwards and leaves at on the first character after them. Signs and spaces
  // are not digits, so "+1" or "1, 3" fails here.
  auto number = [&](long& value) {
    const std::size_t start = at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
    // The digit limit keeps strtol in range and makes the later casts to int lossless: the largest
    // value is 999999999.
    if (at == start || at - start > kDigits) return false;
    value = std::strtol(text.substr(start, at - start).c_str(), nullptr, 10);
    return true;
  };
  while (true) {
    Span s{};
    if (!number(s.from)) return shape;
    s.to = s.from;
    if (at < text.size() && text[at] == '-') {
      ++at;
      if (!number(s.to)) return shape;
    }
    if (s.from < 1) return "a model number is at least 1, not " + std::to_string(s.from);
    if (s.to < s.from)
      return "the range " + std::to_string(s.from) + "-" + std::to_string(s.to) +
             " of --models runs backwards";
    // Two closed runs overlap when each starts no later than the other ends. For "3-5,4" the new
    // run 4-4 meets 3-5, and the larger start, 4, is the first shared number, which the message
    // names.
    for (const Span& t : spans)
      if (s.from <= t.to && t.from <= s.to)
        return "model " + std::to_string(std::max(s.from, t.from)) +
               " is listed twice in --models";
    spans.push_back(s);
    // The text may end only after a whole span. A trailing comma, as in "1,", goes round again and
    // fails for want of a number.
    if (at == text.size()) return {};
    if (text[at] != ',') return shape;
    ++at;
  }
}

// "1-10" or "1-3, 5": the numbers as runs.
std::string runs_of(std::vector<int> numbers) {
  // Runs are found between neighbours, so the numbers must be in order; the parameter is a copy,
  // and the caller's vector keeps its own.
  std::sort(numbers.begin(), numbers.end());
  std::string out;
  for (std::size_t i = 0; i < numbers.size();) {
    // Moves j to the last number of the run starting at i. For 1, 2, 3, 5 the first run ends at 3
    // and gives "1-3", then 5 stands alone, making "1-3, 5".
    std::size_t j = i;
    while (j + 1 < numbers.size() && numbers[j + 1] == numbers[j] + 1) ++j;
    out += (out.empty() ? "" : ", ") + std::to_string(numbers[i]);
    if (j > i) out += "-" + std::to_string(numbers[j]);
    i = j + 1;
  }
  return out;
}

}  // namespace

// Checks the form alone, before any file is at hand; whether a file has the models is settled in
// chosen_models.
std::string models_problem(const std::string& text) {
  if (text == "all") return {};
  std::vector<Span> spans;
  return read_spans(text, spans);
}

// Gives the models in the order asked for, so "3-5,1" yields 3, 4, 5, 1. On failure problem is set
// and the result is empty.
std::vector<int> chosen_models(const pdb_entry& entry, const std::string& text,
                               const std::string& file, std::string& problem) {
  int count = 0;
  int* found = SasaJobModelNumbers(&entry, &count);
  // Copied before the library's array is freed; the vector is used from here on.
  const std::vector<int> present(found, found + count);
  std::free(found);
  if (text == "all") return present;
  std::vector<Span> spans;
  problem = read_spans(text, spans);  // checked with the options
  if (!problem.empty()) return {};
  const std::set<int> known(present.begin(), present.end());
  std::vector<int> chosen;
  for (const Span& s : spans)
    // A range stops at its first number the file lacks.
    for (long n = s.from; n <= s.to; ++n) {
      // Stopping here also bounds the work: "1-999999999" on a file with models 1 to 10 ends at
      // 11.
      if (known.count(static_cast<int>(n)) == 0) {
        problem = "no model " + std::to_string(n) + " in " + file +
                  (present.empty() ? std::string(" (it holds no atoms)")
                                   : " (its models: " + runs_of(present) + ")");
        return {};
      }
      chosen.push_back(static_cast<int>(n));
    }
  return chosen;
}

void write_models(const std::string& format, const std::vector<std::pair<int, std::string>>& models,
                  std::FILE* out) {
  if (format == "pdb") return write_pdb_file(models, out);
  std::string text;
  for (std::size_t k = 0; k < models.size(); ++k) {
    const std::string number = std::to_string(models[k].first);
    const std::string& one = models[k].second;
    if (format == "csv") {
      // The heading line once, from the first model, as a batch does.
      std::size_t end = one.find('\n');
      // Moves past the newline so that it stays with the heading. A report without one is all
      // heading and leaves no rows.
      end = end == std::string::npos ? one.size() : end + 1;
      if (k == 0) text += "model," + one.substr(0, end);
      text += csv_with_first_field(one.substr(end), number);
    } else if (format == "json") {
      // Each report is an object of its own (with its "model").
      text += k == 0 ? "[\n" : ",\n";
      // Trailing newlines are stripped so that the comma or closing bracket follows the object
      // directly.
      text += one;
      while (!text.empty() && text.back() == '\n') text.pop_back();
      if (k + 1 == models.size()) text += "\n]\n";
    } else if (format == "asa") {
      char line[32];
      // The buffer has room for any int: 10 characters of label, at most 11 of number, the newline
      // and the terminator.
      std::snprintf(line, sizeof line, "MODEL     %4d\n", models[k].first);
      text += line + one + "ENDMDL\n";
    } else {
      text += (k == 0 ? "" : "\n") + std::string("MODEL ") + number + "\n" + one;
    }
  }
  std::fputs(text.c_str(), out);
}

// The remarks come once before the first model and END once after the last. Each model's records
// must end in a newline, or ENDMDL would run on from the last record.
void write_pdb_file(const std::vector<std::pair<int, std::string>>& models, std::FILE* out) {
  std::fputs(
      "REMARK 999 Written by protkit sasa. In the ATOM records the occupancy is\n"
      "REMARK 999 the radius used in the calculation and the temperature factor\n"
      "REMARK 999 the accessible area of the atom.\n",
      out);
  for (const auto& [number, records] : models) {
    std::fprintf(out, "MODEL     %4d\n", number);
    std::fputs(records.c_str(), out);
    std::fputs("ENDMDL\n", out);
  }
  std::fputs("END\n", out);
}

}  // namespace protkit::cli::sasa
