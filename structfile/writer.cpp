// put_pdb: a structure tree written as 80-column PDB cards with the line
// stamp; put_structure: the same records in the current PDB layout.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <set>
#include <string_view>
#include <vector>

#include "atom_card.h"
#include "card_text.h"
#include "compressed_output.h"
#include "error_channel.h"
#include "hybrid36.h"
#include "structfile.h"
#include "writer.h"

namespace protkit::structfile {
namespace {

constexpr std::size_t kTextColumns = 72;

// A text field of a caller's record, never read past its array even when
// the caller left out the terminator.
template <std::size_t N>
std::string field(const char (&text)[N]) {
  return std::string(text, strnlen(text, N));
}

// A character field; zero (a field never set) goes out as a blank so that
// no NUL byte lands in the file.
char ch(char c) { return c == '\0' ? ' ' : c; }

// A caller's text without the bytes that would break a card: only
// printable characters other than the blank are kept.
std::string printable(std::string text) {
  std::erase_if(text, [](char c) {
    const auto b = static_cast<unsigned char>(c);
    return b < 0x21 || b > 0x7e;
  });
  return text;
}

// Residue names for the one-letter codes.
const char* name3(char code) { return aa_code13(code); }

struct Counts {
  int remark = 0, helix = 0, sheet = 0, turn = 0, atom = 0, ter = 0, conect = 0, seqres = 0;
};

// The first line of a check pass whose values do not fit their columns,
// with the atom it belongs to (null for other records).
struct Misfit {
  long line;
  std::string text;
  const pdb_atom* atom;
  const pdb_chain* chain;
};

class CardWriter {
 public:
  // `stamped`: put_pdb's cards; otherwise the current layout, under the
  // function name `who` in warnings.  Without a file the writer only
  // checks: the first line too wide for its layout throws a Misfit.
  CardWriter(std::FILE* file, std::string id, bool stamped, const char* who)
      : file_(file), id_(std::move(id)), stamped_(stamped), who_(who) {}
  bool stamped() const { return stamped_; }
  // The atom the next lines belong to (null: none), for the Misfit.
  void subject(const pdb_atom* atom, const pdb_chain* chain) {
    atom_ = atom;
    chain_ = chain;
  }
  bool checking() const { return file_ == nullptr; }
  // A line a check pass knows to fit without making it.
  void skip() { ++number_; }

  __attribute__((format(printf, 2, 3))) void card(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    char small[128];
    const int n = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    std::string text;
    if (n >= 0 && static_cast<std::size_t>(n) < sizeof small) {
      text.assign(small, static_cast<std::size_t>(n));
    } else if (n >= 0) {
      text.resize(static_cast<std::size_t>(n) + 1);
      std::vsnprintf(text.data(), text.size(), format, copy);
      text.resize(static_cast<std::size_t>(n));
    }
    va_end(copy);
    emit(text);
  }

  // The width that the layout of the next line gives its record text; a
  // longer text means that some value took more columns than its field.
  void expect(std::size_t width) { layout_width_ = width; }

  // Blanks through column 72, then the identifier and the line number,
  // which runs modulo 10000 so that the stamp keeps its four columns.  A
  // text wider than its layout keeps all of it (shifting the columns behind
  // the wide value, and the stamp when it passes column 72) and is counted
  // for the one warning of the call.
  void emit(std::string_view text) {
    ++number_;
    if (file_ == nullptr) {
      // A check pass: nothing is kept.
      if (!stamped_)
        while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
      const std::size_t width = stamped_ ? std::min(layout_width_, kTextColumns) : layout_width_;
      layout_width_ = kTextColumns;
      if (text.size() > width) throw Misfit{number_, std::string(text), atom_, chain_};
      return;
    }
    if (!stamped_) {
      // The current layout: the text as it is, without trailing blanks.
      while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
      if (text.size() > layout_width_) {
        if (wide_lines_ == 0) first_wide_line_ = number_;
        ++wide_lines_;
      }
      layout_width_ = kTextColumns;
      out_.append(text);
      out_ += '\n';
      if (out_.size() >= (1u << 16)) flush();
      return;
    }
    out_.append(text);
    if (text.size() > std::min(layout_width_, kTextColumns)) {
      if (wide_lines_ == 0) first_wide_line_ = number_;
      ++wide_lines_;
    }
    if (text.size() < kTextColumns) out_.append(kTextColumns - text.size(), ' ');
    layout_width_ = kTextColumns;
    put_right(out_, id_, 4);
    put_int(out_, number_ % 10000, 4);
    out_ += '\n';
    if (out_.size() >= (1u << 16)) flush();
  }

  // A serial (5 columns) or residue number (4 columns) in hybrid-36 when
  // decimal does not fit; counted for the warning.
  void number(std::string& text, long long value, std::size_t width) {
    // The current layout expects hybrid-36 where decimal does not fit.
    if (hy36_put(text, value, width) > 0 && stamped_) ++reencoded_;
  }
  std::string number(long long value, std::size_t width) {
    std::string text;
    number(text, value, width);
    return text;
  }

  // One warning for the whole call, however many lines it concerns.
  // `to` null: nowhere.
  void report(std::FILE* to) const {
    if (to == nullptr) return;
    if (reencoded_ > 0)
      std::fprintf(to, "! %s: %ld value%s written in hybrid-36 to fit their columns\n", who_,
                   reencoded_, reencoded_ == 1 ? "" : "s");
    if (wide_lines_ == 1)
      std::fprintf(to, "! %s: line %ld has values wider than their columns\n", who_,
                   first_wide_line_);
    else if (wide_lines_ > 1)
      std::fprintf(to, "! %s: line %ld has values wider than their columns, and %ld more line%s\n",
                   who_, first_wide_line_, wide_lines_ - 1, wide_lines_ == 2 ? "" : "s");
  }

  // A text buffer for building one record at a time.
  std::string& scratch() {
    scratch_.clear();
    return scratch_;
  }

  void flush() {
    if (file_ != nullptr) std::fwrite(out_.data(), 1, out_.size(), file_);
    out_.clear();
  }

 private:
  std::FILE* file_;
  const pdb_atom* atom_ = nullptr;
  const pdb_chain* chain_ = nullptr;
  std::string id_;
  bool stamped_;
  const char* who_;
  std::string out_;
  std::string scratch_;
  std::size_t layout_width_ = kTextColumns;
  long number_ = 0;
  long reencoded_ = 0;
  long wide_lines_ = 0;
  long first_wide_line_ = 0;
};

// True when no field of the atom's card can be wider than its columns:
// the check pass then need not make the card (most atoms are such).
bool surely_fits(const pdb_atom& a) {
  auto within = [](float v, float low, float high) { return v > low && v < high; };
  return a.serial >= -9999 && a.serial <= 87440031 && a.res_num >= -999 &&
         a.res_num <= 2436111 && within(a.x, -999.0f, 9999.0f) && within(a.y, -999.0f, 9999.0f) &&
         within(a.z, -999.0f, 9999.0f) && within(a.occupancy, -99.0f, 999.0f) &&
         within(a.b_factor, -99.0f, 999.0f) && a.charge >= -9 && a.charge <= 9;
}

// COMPND and SOURCE: pieces of 60 characters, the second on numbered.
void write_continued(CardWriter& w, const char* name, const char* text) {
  const std::string_view t = text != nullptr ? text : "";
  for (std::size_t k = 1; (k - 1) * 60 < t.size(); ++k) {
    const std::string piece(t.substr((k - 1) * 60, 60));
    w.expect(70);
    if (k == 1) {
      w.card("%s    %-60.60s", name, piece.c_str());
    } else {
      w.card("%s  %2zu%-60.60s", name, k, piece.c_str());
    }
  }
}

void write_seqres(CardWriter& w, const pdb_chain& c, Counts& counts) {
  const std::size_t seq_len = c.sequence != nullptr ? std::strlen(c.sequence) : 0;
  // Positions in long long: 13 * k must not overflow for any nres a caller sets.
  for (long long k = 1; 13 * (k - 1) < c.nres; ++k) {
    std::string text;
    char head[48];
    std::snprintf(head, sizeof head, "SEQRES%4s %c %4s ", w.number(k, 4).c_str(), ch(c.chain_id),
                  w.number(c.nres, 4).c_str());
    text = head;
    for (long long pos = 13 * (k - 1); pos < 13 * k && pos < c.nres; ++pos) {
      const char* name = static_cast<std::size_t>(pos) < seq_len ? name3(c.sequence[pos]) : "XXX";
      char cell[8];
      std::snprintf(cell, sizeof cell, "%4s", name);
      text += cell;
    }
    w.expect(18 + 4 * static_cast<std::size_t>(std::min<long long>(13, c.nres - 13 * (k - 1))));
    w.emit(text);
    ++counts.seqres;
  }
}

// Helices first, then strands by sheet identifier, then turns; by serial
// within each.
bool secstr_before(const pdb_secstr* p, const pdb_secstr* q) {
  if (p->type != q->type) return p->type < q->type;
  if (p->type == 1) {
    const int by_id = std::strcmp(field(p->id).c_str(), field(q->id).c_str());
    if (by_id != 0) return by_id < 0;
  }
  return p->serial < q->serial;
}

void write_secstr(CardWriter& w, const pdb_secstr& s, Counts& counts) {
  const std::string id = field(s.id);
  char text[256];
  if (s.type == 0) {
    std::snprintf(text, sizeof text, "HELIX  %3d %3s %3s %c %4s%c %3s %c %4s%c%2d", s.serial,
                  id.c_str(), name3(s.init_code), ch(s.chain_id), w.number(s.init_num, 4).c_str(),
                  ch(s.init_ins), name3(s.end_code), ch(s.chain_id), w.number(s.end_num, 4).c_str(),
                  ch(s.end_ins), s.sense);
    ++counts.helix;
    w.expect(40);
    w.emit(text);
  } else if (s.type == 1) {
    std::snprintf(text, sizeof text, "SHEET  %3d %3s%2d %3s %c%4s%c %3s %c%4s%c%2d ", s.serial,
                  id.c_str(), s.nstrands, name3(s.init_code), ch(s.chain_id),
                  w.number(s.init_num, 4).c_str(), ch(s.init_ins), name3(s.end_code),
                  ch(s.chain_id), w.number(s.end_num, 4).c_str(), ch(s.end_ins), s.sense);
    std::string line = text;
    w.expect(41);
    if (s.sense != 0 && s.prev_num != 0) {
      w.expect(70);
      // The registration begins in column 42, right behind the base text
      // when its values fit their columns.
      pdbcard::append_atom_name(line, field(s.cur_atom));
      std::snprintf(text, sizeof text, "%3s %c%4s%c ", name3(s.cur_code), ch(s.chain_id),
                    w.number(s.cur_num, 4).c_str(), ch(s.cur_ins));
      line += text;
      pdbcard::append_atom_name(line, field(s.prev_atom));
      std::snprintf(text, sizeof text, "%3s %c%4s%c", name3(s.prev_code), ch(s.prev_chain),
                    w.number(s.prev_num, 4).c_str(), ch(s.prev_ins));
      line += text;
    }
    ++counts.sheet;
    w.emit(line);
  } else {
    std::snprintf(text, sizeof text, "TURN   %3d %3s %3s %c%4s%c %3s %c%4s%c", s.serial, id.c_str(),
                  name3(s.init_code), ch(s.chain_id), w.number(s.init_num, 4).c_str(),
                  ch(s.init_ins), name3(s.end_code), ch(s.chain_id), w.number(s.end_num, 4).c_str(),
                  ch(s.end_ins));
    ++counts.turn;
    w.expect(36);
    w.emit(text);
  }
}

void write_atoms(CardWriter& w, const pdb_chain& c, int& counter, Counts& counts) {
  if (c.natoms <= 0 || c.atoms == nullptr) return;  // no last atom, so no TER line either
  for (int i = 0; i < c.natoms; ++i) {
    const pdb_atom& a = c.atoms[i];
    w.subject(&a, &c);
    if (w.checking() && surely_fits(a)) {
      w.skip();
      ++counter;
      ++counts.atom;
      continue;
    }
    const std::string name = field(a.name);
    pdbcard::AtomCard card;
    card.serial = a.serial;
    card.name = name;
    card.alt_loc = ch(a.alt_loc);
    card.res_name = name3(a.res_code);
    card.chain_id = ch(c.chain_id);
    card.res_num = a.res_num;
    card.ins_code = ch(a.ins_code);
    card.x = a.x;
    card.y = a.y;
    card.z = a.z;
    card.occupancy = a.occupancy;
    card.b_factor = a.b_factor;
    std::string& text = w.scratch();
    // Values too large for decimal go out in hybrid-36, counted for the
    // call's one warning.
    const std::string serial = w.number(a.serial, 5), res_num = w.number(a.res_num, 4);
    card.serial_text = serial;
    card.res_num_text = res_num;
    pdbcard::append_atom_card(text, card, pdbcard::Fit::widen);
    w.expect(66);
    w.emit(text);
    ++counter;
    ++counts.atom;
  }
  const pdb_atom& last = c.atoms[c.natoms - 1];
  w.expect(26);
  w.card("TER   %5s      %3s %c%4s", w.number(counter, 5).c_str(), name3(last.res_code),
         ch(c.chain_id), w.number(last.res_num, 4).c_str());
  w.subject(nullptr, nullptr);
  ++counter;
  ++counts.ter;
}

// The residue name an atom goes out with in the current layout: its own,
// cut to the four columns 18-21, else the name of its one-letter code.
std::string residue_name(const pdb_atom& a) {
  const std::string own = field(a.res_name);
  if (own.empty()) return name3(a.res_code);
  return own.substr(0, 4);
}

// The element an ATOM record goes out with when the atom has none: the
// first letter of its name behind any digits, as for the residues of
// proteins and nucleic acids.  A HETATM record's element is not guessed.
std::string element_of(const pdb_atom& a) {
  const std::string own = field(a.element);
  if (!own.empty() || a.hetatm != 0) return own;
  const std::string name = field(a.name);
  for (const char c : name) {
    if (c >= '0' && c <= '9') continue;
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
      return std::string(1, c >= 'a' ? c - 'a' + 'A' : c);
    break;
  }
  return {};
}

// "2+", "1-"; empty for no charge.
std::string charge_text(int charge) {
  if (charge == 0) return {};
  const long long magnitude = charge < 0 ? -static_cast<long long>(charge) : charge;
  return std::to_string(magnitude) + (charge < 0 ? "-" : "+");
}

// The atoms in the current layout: MODEL/ENDMDL around each model when the
// chains belong to more than one, ATOM or HETATM records, TER behind each
// chain.
void write_current_atoms(CardWriter& w, const std::vector<const pdb_chain*>& chains) {
  std::set<int> models;
  for (const pdb_chain* c : chains) models.insert(c->model);
  const bool several = models.size() > 1;
  bool in_model = false;
  int model = 0;
  for (const pdb_chain* c : chains) {
    if (several && (!in_model || c->model != model)) {
      if (in_model) w.emit("ENDMDL");
      model = c->model;
      in_model = true;
      std::string& text = w.scratch();
      text = "MODEL     ";
      put_int(text, model, 4);
      w.expect(14);
      w.emit(text);
    }
    if (c->natoms <= 0 || c->atoms == nullptr) continue;
    for (int i = 0; i < c->natoms; ++i) {
      const pdb_atom& a = c->atoms[i];
      w.subject(&a, c);
      if (w.checking() && surely_fits(a)) {
        w.skip();
        continue;
      }
      const std::string res_name = residue_name(a), element = element_of(a),
                        charge = charge_text(a.charge), segment = printable(field(a.segment));
      // The name of an atom of a two-letter element begins in column 13
      // ("SE  ", "FE  "), where the layout tells it from a Se... of one
      // letter such as the C-alpha " CA ".
      std::string name = field(a.name);
      if (element.size() == 2 && name.size() < 4 && name.size() >= 2 && name[0] == element[0] &&
          (name[1] == element[1] || name[1] == element[1] - 'A' + 'a'))
        name.resize(4, ' ');
      pdbcard::AtomCard card;
      card.record = a.hetatm != 0 ? "HETATM" : "ATOM";
      card.name = name;
      card.alt_loc = ch(a.alt_loc);
      card.res_name = res_name;
      card.res_name_to_21 = true;
      card.chain_id = ch(c->chain_id);
      card.ins_code = ch(a.ins_code);
      card.x = a.x;
      card.y = a.y;
      card.z = a.z;
      card.occupancy = a.occupancy;
      card.b_factor = a.b_factor;
      // A blank element still carries a charge behind it.
      card.element = !element.empty() ? std::string_view(element) : (charge.empty() ? "" : " ");
      card.charge = charge;
      card.segment = segment;
      const std::string serial = w.number(a.serial, 5), res_num = w.number(a.res_num, 4);
      card.serial_text = serial;
      card.res_num_text = res_num;
      std::string& text = w.scratch();
      pdbcard::append_atom_card(text, card, pdbcard::Fit::widen);
      w.expect(card.element.empty() ? (card.segment.empty() ? 66 : 76)
                                    : (charge.empty() ? 78 : 80));
      w.emit(text);
    }
    const pdb_atom& last = c->atoms[c->natoms - 1];
    std::string& text = w.scratch();
    text = "TER   ";
    w.number(text, static_cast<long long>(last.serial) + 1, 5);
    text += "      ";
    const std::string res_name = residue_name(last);
    if (res_name.size() == 4) {
      text += res_name;
    } else {
      put_right(text, res_name, 3);
      text += ' ';
    }
    text += ch(c->chain_id);
    w.number(text, last.res_num, 4);
    text += ch(last.ins_code);
    w.expect(27);
    w.emit(text);
    w.subject(nullptr, nullptr);
  }
  if (in_model) w.emit("ENDMDL");
}

struct ConectRow {
  int key;
  int partner32;  // listed in columns 32-36, 0 for none
  int partner47;  // listed in columns 47-51, 0 for none
};

// Each pair (a1, a2) puts a1 on a2's line at columns 47-51 and a2 on a1's
// line at columns 32-36, reusing a row with room before making a new one.
std::vector<ConectRow> conect_rows(const std::vector<pdb_hbond>& pairs) {
  std::vector<ConectRow> rows;
  for (const pdb_hbond& h : pairs) {
    bool a_open = true;
    bool b_open = true;
    for (std::size_t r = 0; r < rows.size() && (a_open || b_open); ++r) {
      ConectRow& row = rows[r];
      if (a_open && row.key == h.atom2) {
        if (row.partner47 == 0) {
          row.partner47 = h.atom1;
          a_open = false;
        } else if (row.partner47 == h.atom1) {
          a_open = false;
        }
      }
      if (b_open && row.key == h.atom1) {
        if (row.partner32 == 0) {
          row.partner32 = h.atom2;
          b_open = false;
        } else if (row.partner32 == h.atom2) {
          b_open = false;
        }
      }
    }
    if (a_open) rows.push_back(ConectRow{h.atom2, 0, h.atom1});
    if (b_open) rows.push_back(ConectRow{h.atom1, h.atom2, 0});
  }
  return rows;
}

void write_conect(CardWriter& w, const ConectRow& row) {
  std::string& text = w.scratch();
  text += "CONECT";
  w.number(text, row.key, 5);
  text.append(20, ' ');
  if (row.partner32 != 0) {
    w.number(text, row.partner32, 5);
  } else {
    text.append(5, ' ');
  }
  text.append(10, ' ');
  if (row.partner47 != 0) w.number(text, row.partner47, 5);
  w.expect(row.partner47 != 0 ? 51 : 46);
  w.emit(text);
}

template <class T>
void gather(std::vector<T>& out, const T* items, int count) {
  if (items != nullptr && count > 0) out.insert(out.end(), items, items + count);
}

void write_entry(std::FILE* file, const pdb_entry& e, const char* const* remarks, int nremarks,
                 bool stamped, std::FILE* messages) {
  CardWriter w(file, field(e.id_code), stamped, stamped ? "put_pdb" : "put_structure");
  Counts counts;
  w.expect(66);
  w.card("HEADER    %-40s%9s   %4s", field(e.classification).c_str(), field(e.dep_date).c_str(),
         field(e.id_code).c_str());
  write_continued(w, "COMPND", e.compound);
  write_continued(w, "SOURCE", e.source);
  w.card("EXPDTA    %-60.60s", field(e.experiment).c_str());
  if (stamped) w.card("REMARK   1 NOT A GENUINE PDB ENTRY!");
  if (e.resolution < 0) {
    w.card("REMARK   2 RESOLUTION. NOT APPLICABLE.");
  } else {
    w.card("REMARK   2 RESOLUTION. %.2f ANGSTROMS.", static_cast<double>(e.resolution));
  }
  counts.remark = 2;
  for (int i = 0; remarks != nullptr && i < nremarks; ++i) {
    if (remarks[i] == nullptr || std::strlen(remarks[i]) > 61) continue;
    w.card("REMARK   4 %s", remarks[i]);
    ++counts.remark;
  }

  const std::vector<const pdb_chain*> chains = [&] {
    std::vector<const pdb_chain*> list;
    if (e.chains != nullptr)
      for (int i = 0; i < e.nchains; ++i) list.push_back(&e.chains[i]);
    return list;
  }();
  // SEQRES is built from the one-letter codes, which cannot name every
  // residue; the current layout leaves it out rather than write "XXX".
  if (stamped)
    for (const pdb_chain* c : chains) write_seqres(w, *c, counts);

  std::vector<const pdb_secstr*> secstr;
  for (const pdb_chain* c : chains)
    for (int i = 0; c->secstr != nullptr && i < c->nsecstr; ++i) secstr.push_back(&c->secstr[i]);
  std::stable_sort(secstr.begin(), secstr.end(), secstr_before);
  for (const pdb_secstr* s : secstr) write_secstr(w, *s, counts);

  std::vector<pdb_ssbond> ssbonds;
  for (const pdb_chain* c : chains) gather(ssbonds, c->ssbonds, c->nssbonds);
  gather(ssbonds, e.ssbonds, e.nssbonds);
  std::stable_sort(ssbonds.begin(), ssbonds.end(),
                   [](const pdb_ssbond& p, const pdb_ssbond& q) { return p.serial < q.serial; });
  for (const pdb_ssbond& b : ssbonds) {
    w.expect(36);
    w.card("SSBOND %3d CYS %c %4s%c   CYS %c %4s%c", b.serial, ch(b.chain1),
           w.number(b.res_num1, 4).c_str(), ch(b.ins1), ch(b.chain2),
           w.number(b.res_num2, 4).c_str(), ch(b.ins2));
  }

  int counter = 1;
  if (stamped) {
    for (const pdb_chain* c : chains) write_atoms(w, *c, counter, counts);
  } else {
    write_current_atoms(w, chains);
  }

  std::vector<pdb_hbond> pairs;
  for (const pdb_chain* c : chains) gather(pairs, c->hbonds, c->nhbonds);
  gather(pairs, e.hbonds, e.nhbonds);
  for (const ConectRow& row : conect_rows(pairs)) {
    write_conect(w, row);
    ++counts.conect;
  }

  if (stamped) {
    w.expect(70);
    // Counts of 100000 or more go out in hybrid-36 like serials, so that the
    // record keeps its columns.
    std::string master = "MASTER    ";
    for (int count : {counts.remark, 0, 0, counts.helix, counts.sheet, counts.turn, 0, 0,
                      counts.atom, counts.ter, counts.conect, counts.seqres})
      w.number(master, count, 5);
    w.emit(master);
  }
  w.card("END");
  w.flush();
  if (file != nullptr) w.report(messages);
}

// "x 10000000.000": the first field of the atom too wide for its columns
// in the current layout, or "" when none is (a TER line's serial, say).
std::string wide_field(const pdb_atom& a) {
  std::string scratch;
  if (hy36_put(scratch, a.serial, 5) < 0) return "serial " + std::to_string(a.serial);
  scratch.clear();
  if (hy36_put(scratch, a.res_num, 4) < 0) return "residue number " + std::to_string(a.res_num);
  const struct {
    const char* name;
    double value;
    std::size_t width;
    int decimals;
  } numbers[] = {{"x", a.x, 8, 3},         {"y", a.y, 8, 3},        {"z", a.z, 8, 3},
                 {"occupancy", a.occupancy, 6, 2}, {"temperature factor", a.b_factor, 6, 2}};
  for (const auto& n : numbers) {
    char text[400];
    const int length = std::snprintf(text, sizeof text, "%.*f", n.decimals, n.value);
    if (length > static_cast<int>(n.width)) return std::string(n.name) + " " + text;
  }
  if (charge_text(a.charge).size() > 2) return "charge " + std::to_string(a.charge);
  return {};
}

// The message of a check pass that found a misfit: the atom, or the line.
void report_misfit(const Misfit& m, const char* path, bool quiet) {
  constexpr const char* kAdvice = "nothing written (mmCIF holds any value)";
  if (m.atom != nullptr) {
    const pdb_atom& a = *m.atom;
    const std::string chain =
        m.chain->name != nullptr && m.chain->name[0] != '\0' ? m.chain->name
                                                             : std::string(1, ch(m.chain->chain_id));
    std::string where = residue_name(a) + " " + chain + " " + std::to_string(a.res_num);
    if (a.ins_code != ' ' && a.ins_code != '\0') where += a.ins_code;
    std::string what = wide_field(a);
    // A TER line carries the serial after the chain's last atom.
    if (what.empty() && m.text.rfind("TER", 0) == 0)
      what = "the serial of the TER record behind it";
    const std::string reason = "atom " + std::to_string(a.serial) + " " + field(a.name) + " (" +
                               where + "): " + (what.empty() ? "a value" : what) +
                               " does not fit its PDB columns; " + kAdvice;
    if (!quiet) std::fprintf(stderr, "? put_structure: %s\n", reason.c_str());
    record_error(PROTKIT_ERROR_BAD_ARGUMENT, path != nullptr ? path : "", reason);
    return;
  }
  std::string text = m.text.substr(0, 40);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  const std::string reason = "line " + std::to_string(m.line) + " (" + text +
                             ") has values wider than their columns; " + kAdvice;
  if (!quiet) std::fprintf(stderr, "? put_structure: %s\n", reason.c_str());
  record_error(PROTKIT_ERROR_BAD_ARGUMENT, path != nullptr ? path : "", reason);
}

// True when every line of `e` fits its layout; else says which does not.
bool fits_columns(const pdb_entry& e, const char* const* remarks, int nremarks, bool stamped,
                  const char* path, bool quiet) {
  try {
    write_entry(nullptr, e, remarks, nremarks, stamped, nullptr);
  } catch (const Misfit& m) {
    report_misfit(m, path, quiet);
    return false;
  }
  return true;
}

}  // namespace
}  // namespace protkit::structfile

namespace protkit::structfile {

int write_file(const char* path, const pdb_entry* pdb, const char* who,
               const std::function<void(std::FILE*, const pdb_entry&)>& write, bool quiet) {
  if (pdb == nullptr || pdb->nchains <= 0) return 1;
  const char* shown = path != nullptr ? path : "(null)";
  errno = 0;
  std::FILE* file = path != nullptr ? open_output_file(path) : nullptr;
  if (file == nullptr) {
    const int error = path != nullptr ? errno : 0;
    if (!quiet) std::fprintf(stderr, "? %s: Cannot open %s\n", who, shown);
    if (path == nullptr)
      record_error(PROTKIT_ERROR_BAD_ARGUMENT, "", "no file named (the path is NULL)");
    else
      record_file_error(path, "cannot be written", error);
    if (error != 0) errno = error;
    return -1;
  }
  bool written = true;
  bool memory = false;
  try {
    write(file, *pdb);
  } catch (...) {
    written = false;  // out of memory while formatting
    memory = true;
  }
  written = std::ferror(file) == 0 && written;
  int error = written ? 0 : errno;
  if (std::fclose(file) != 0) {
    if (written) error = errno;
    written = false;
  }
  if (!written) {
    if (!quiet) std::fprintf(stderr, "? %s: Cannot write %s\n", who, shown);
    if (memory)
      record_error(PROTKIT_ERROR_OUT_OF_MEMORY, path, "out of memory; the file is incomplete");
    else
      record_file_error(path, "cannot be written whole", error);
    // The errno value of the failure, for the callers that report it.
    if (error != 0) errno = error;
    return -2;
  }
  return 0;
}

}  // namespace protkit::structfile

extern "C" const write_options write_defaults = {0, 0};

namespace protkit::structfile {
namespace {

// A writer call that lets no exception out into C: out of memory (the only
// exception there can be) before the file is opened counts as not opened.
template <class Call>
int guarded(const char* path, const char* who, bool quiet, Call&& call) noexcept {
  try {
    return call();
  } catch (...) {
    if (!quiet)
      std::fprintf(stderr, "? %s: Cannot open %s\n", who, path != nullptr ? path : "(null)");
    record_exception(path);
    return -1;
  }
}

// The first atom with a coordinate that is no finite number, which no
// layout can hold; true when there is none, else false with the reason
// recorded.
bool coordinates_finite(const char* path, const pdb_entry& e) {
  for (int c = 0; c < e.nchains; ++c) {
    const pdb_chain& chain = e.chains[c];
    for (int i = 0; i < chain.natoms && chain.atoms != nullptr; ++i) {
      const pdb_atom& a = chain.atoms[i];
      if (std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z)) continue;
      const std::string reason = "atom " + std::to_string(a.serial) + " (" + field(a.name) +
                                 " of residue " + std::to_string(a.res_num) + " in chain '" +
                                 std::string(1, ch(chain.chain_id)) +
                                 "') has a coordinate that is no finite number; nothing written";
      record_error(PROTKIT_ERROR_BAD_ARGUMENT, path, reason);
      return false;
    }
  }
  return true;
}

// The names of the chains that column 22 cannot hold (pdb_chain_fits_pdb),
// each once, in order, quoted: "'AA', 'AB'"; empty when every chain fits.
std::string names_too_long(const pdb_entry& e) {
  std::vector<std::string> names;
  for (int c = 0; c < e.nchains; ++c) {
    if (pdb_chain_fits_pdb(&e.chains[c])) continue;
    const std::string name = printable(pdb_chain_label(&e.chains[c]));
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  }
  std::string text;
  for (const auto& n : names) text += (text.empty() ? "'" : ", '") + n + "'";
  return text;
}

// Whether the PDB layout holds every chain's name; when not, the refusal is
// recorded (and, unless quiet, said on stderr) and nothing is written.
bool chain_names_fit(const char* path, const pdb_entry& e, const char* who, bool quiet) {
  if (e.chains == nullptr) return true;
  const std::string names = names_too_long(e);
  if (names.empty()) return true;
  const std::string reason = "chain names " + names +
                             " are longer than the one character of PDB column 22; nothing "
                             "written (write mmCIF, a .cif file, to keep them)";
  if (!quiet) std::fprintf(stderr, "? %s: %s: %s\n", who, path, reason.c_str());
  record_error(PROTKIT_ERROR_BAD_ARGUMENT, path, reason);
  return false;
}

}  // namespace
}  // namespace protkit::structfile

extern "C" int put_pdb_checked(const char* path, const pdb_entry* pdb, const char* const* remarks,
                               int nremarks) {
  using namespace protkit::structfile;
  return guarded(path, "put_pdb", false, [&] {
    return write_file(path, pdb, "put_pdb", [&](std::FILE* file, const pdb_entry& e) {
      write_entry(file, e, remarks, nremarks, true, stderr);
    });
  });
}

extern "C" int put_structure(const char* path, const pdb_entry* pdb, const char* const* remarks,
                             int nremarks, const write_options* options) {
  using namespace protkit::structfile;
  if (options == nullptr) options = &write_defaults;
  if (options->stamped == 0 && options->mmcif != 0) return put_mmcif(path, pdb);
  if (pdb == nullptr || pdb->nchains <= 0) return 1;
  // A value wider than its columns would shift the columns behind it, and
  // readers would take it for other values: checked before the file is
  // touched, so that nothing is written.
  try {
    if (!fits_columns(*pdb, remarks, nremarks, options->stamped != 0, path, false)) return -3;
  } catch (const std::bad_alloc&) {
    std::fputs("? put_structure: Out of memory\n", stderr);
    return -2;
  }
  if (options->stamped != 0) return put_pdb_checked(path, pdb, remarks, nremarks);
  return guarded(path, "put_structure", false, [&] {
    if (path != nullptr && pdb != nullptr && pdb->nchains > 0 &&
        !chain_names_fit(path, *pdb, "put_structure", false))
      return -1;
    return write_file(path, pdb, "put_structure", [&](std::FILE* file, const pdb_entry& e) {
      write_entry(file, e, remarks, nremarks, false, stderr);
    });
  });
}

extern "C" int put_structure_ex(const char* path, const pdb_entry* pdb, const char* const* remarks,
                                int nremarks, const write_options* options, FILE* messages) {
  using namespace protkit::structfile;
  if (options == nullptr) options = &write_defaults;
  const bool stamped = options->stamped != 0;
  const char* who = stamped ? "put_pdb" : options->mmcif != 0 ? "put_mmcif" : "put_structure";
  return guarded(path, who, true, [&] {
    if (pdb == nullptr || pdb->nchains <= 0) return 1;
    if (path == nullptr) {
      record_error(PROTKIT_ERROR_BAD_ARGUMENT, "", "no file named (the path is NULL)");
      return -1;
    }
    if (pdb->chains == nullptr) {
      record_error(PROTKIT_ERROR_BAD_ARGUMENT, path, "the tree has chains but no chain array");
      return -1;
    }
    if (!coordinates_finite(path, *pdb)) return -1;
    if (!stamped && options->mmcif != 0) return write_file(path, pdb, who, write_mmcif, true);
    if (!stamped && !chain_names_fit(path, *pdb, who, true)) return -1;
    if (!fits_columns(*pdb, remarks, nremarks, stamped, path, true)) return -3;
    return write_file(
        path, pdb, who,
        [&](std::FILE* file, const pdb_entry& e) {
          write_entry(file, e, remarks, nremarks, stamped, messages);
        },
        true);
  });
}

extern "C" void put_pdb(const char* path, const pdb_entry* pdb, const char* const* remarks,
                        int nremarks) {
  put_pdb_checked(path, pdb, remarks, nremarks);
}
