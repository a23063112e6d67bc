// CSV: one row per chosen ply face per load case, for spreadsheets and data
// frames. Numbers are written in full (the shortest text that reads back as
// the same double); a number that is not finite, or a load factor that does
// not exist, is an empty field.
#include <cmath>
#include <sstream>

#include "mechanics/margins.h"
#include "results/format.h"
#include "results/number.h"
#include "results/results.h"

namespace torvisk::results {
namespace {

constexpr const char* kSplitParts[] = {"total", "mechanical", "residual", "environmental",
                                       "expansional"};

// A field quoted as RFC 4180 quotes it, when it holds what would break the row.
std::string field(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + '"';
}

// Appends a number, or nothing when it is not finite; values met before in the document are
// copied from the memo.
void number(std::string& row, NumberMemo& memo, double value) {
  if (!std::isfinite(value)) return;
  char buffer[kNumberChars];
  row.append(buffer, memo.write(buffer, value));
}

struct AxesBlock {
  const char* suffix;         // "12" or "xy"
  const char* components[3];  // "1", "2", "12" or "x", "y", "xy"
};
constexpr AxesBlock k12{"12", {"1", "2", "12"}};
constexpr AxesBlock kXY{"xy", {"x", "y", "xy"}};

std::vector<const AxesBlock*> blocks(Axes axes) {
  std::vector<const AxesBlock*> chosen;
  if (axes != Axes::xy) chosen.push_back(&k12);
  if (axes != Axes::a12) chosen.push_back(&kXY);
  return chosen;
}

bool any_failure(const Document& doc) {
  for (const mech::Response* r : doc.responses)
    if (r->has_failure) return true;
  return false;
}

// The summary's columns: the case, the load case, the constants, the load factors and their
// margins of safety (MS = LF / factor - 1), as the JSON summary gives them.
std::string summary_header(const Document& doc) {
  std::ostringstream out;
  const std::string stress_unit = std::string(" [") + unit_names(doc.units).stress + "]";
  if (doc.id) out << "id,";
  out << "title,load_case";
  for (const char* name : {"Ex", "Ey", "Gxy", "nuxy", "nuyx", "Efx", "Efy", "Gfxy", "nufxy", "nufyx"})
    out << ',' << name << (name[0] == 'n' ? "" : stress_unit);
  out << ",apparent";
  bool last_ply = false;
  for (const mech::Response* r : doc.responses) last_ply |= r->has_failure && r->last_ply.has_value();
  if (any_failure(doc))
    for (mech::Criterion c : kAllCriteria) {
      out << ',' << mech::name(c) << ".LF," << mech::name(c) << ".MS";
      if (last_ply) out << ',' << mech::name(c) << ".LPF," << mech::name(c) << ".LPF_MS";
    }
  out << '\n';
  return out.str();
}

// The id as a field: a number as the case wrote it, a text quoted where it must be.
std::string id_field(const Document& doc) { return doc.id ? field(*doc.id) + ',' : std::string(); }

void write_summary(std::ostream& out, const Document& doc, const WriteOptions& options) {
  if (options.csv_header) out << summary_header(doc);
  const bool failure_columns = any_failure(doc);
  bool last_ply = false;
  for (const mech::Response* r : doc.responses) last_ply |= r->has_failure && r->last_ply.has_value();
  NumberMemo memo(NumberMemo::Form::shortest);
  std::string rows;
  for (size_t i = 0; i < doc.responses.size(); ++i) {
    const mech::Response& r = *doc.responses[i];
    const mech::Constants& c = r.constants;
    rows += id_field(doc) + field(doc.title) + ',' + field(doc.loads.at(i)->name);
    for (double v : {c.Ex, c.Ey, c.Gxy, c.nuxy, c.nuyx, c.Efx, c.Efy, c.Gfxy, c.nufxy, c.nufyx}) {
      rows += ',';
      number(rows, memo, v);
    }
    rows += c.apparent ? ",true" : ",false";
    if (failure_columns) {
      const double factor = doc.loads.at(i)->factor;
      // A factor and its margin, or two empty fields.
      auto with_margin = [&](const std::optional<double>& lf) {
        rows += ',';
        if (lf) number(rows, memo, *lf);
        rows += ',';
        if (const std::optional<double> ms = mech::margin(lf, factor)) number(rows, memo, *ms);
      };
      for (mech::Criterion criterion : kAllCriteria) {
        const int k = static_cast<int>(criterion);
        with_margin(r.has_failure ? r.first_ply[k].LF : std::nullopt);
        if (last_ply) with_margin(r.has_failure && r.last_ply ? (*r.last_ply)[k].LPF : std::nullopt);
      }
    }
    rows += '\n';
  }
  out.write(rows.data(), rows.size());
}

}  // namespace

std::string csv_header(const Document& doc, const WriteOptions& options) {
  if (options.summary) return summary_header(doc);
  std::ostringstream out;
  const UnitNames& u = unit_names(doc.units);
  const std::string strain_unit = std::string(" [") + u.length + "/" + u.length + "]";
  const std::string stress_unit = std::string(" [") + u.stress + "]";
  if (doc.id) out << "id,";
  out << "title,load_case,ply,angle [deg],material,core,face,z [" << u.length << "]";
  for (const AxesBlock* b : blocks(options.axes)) {
    for (const char* part : kSplitParts)
      for (const char* c : b->components)
        out << ",strain_" << b->suffix << "." << part << "." << c << strain_unit;
    for (const char* c : b->components)
      out << ",strain_" << b->suffix << ".measured." << c << strain_unit;
    for (const char* part : kSplitParts)
      for (const char* c : b->components)
        out << ",stress_" << b->suffix << "." << part << "." << c << stress_unit;
  }
  if (any_failure(doc))
    for (mech::Criterion c : kAllCriteria)
      for (const char* what : {"FI", "SR", "LF", "mode"}) out << "," << mech::name(c) << "." << what;
  out << '\n';
  return out.str();
}

namespace {

void write_vector(std::string& row, NumberMemo& memo, const mech::Vec3& v) {
  for (int i = 0; i < 3; ++i) {
    row += ',';
    number(row, memo, v[i]);
  }
}

void write_split(std::string& row, NumberMemo& memo, const mech::Split& s) {
  for (const mech::Vec3* v : {&s.total, &s.mechanical, &s.residual, &s.environmental,
                              &s.expansional})
    write_vector(row, memo, *v);
}

}  // namespace

void write_csv(std::ostream& out, const Document& doc, const WriteOptions& options) {
  if (options.summary) return write_summary(out, doc, options);
  if (options.csv_header) out << csv_header(doc, options);
  const bool failure_columns = any_failure(doc);
  const std::string title = id_field(doc) + field(doc.title);
  thread_local NumberMemo memo(NumberMemo::Form::shortest);
  memo.forget();
  // The rows are gathered and written at once: a stream's insertions cost more than the text.
  std::string rows;
  rows.reserve(1 << 16);
  for (size_t i = 0; i < doc.responses.size(); ++i) {
    const mech::Response& r = *doc.responses[i];
    const std::string load_name = field(doc.loads.at(i)->name);
    for (size_t k = 0; k < r.plies.size(); ++k) {
      const mech::Ply& ply = doc.laminate->plies.at(k);
      for (mech::Face face : mech::kFaces) {
        if (!options.faces[static_cast<int>(face)]) continue;
        const mech::FaceState& f = r.plies[k].faces[static_cast<int>(face)];
        rows += title;
        rows += ',';
        rows += load_name;
        rows += ',';
        rows += std::to_string(k + 1);
        rows += ',';
        if (!ply.core) number(rows, memo, ply.angle);
        rows += ',';
        if (!ply.core) rows += field(doc.laminate->materials.at(ply.material).name);
        rows += ply.core ? ",true," : ",false,";
        rows += mech::name(face);
        rows += ',';
        number(rows, memo, f.z);
        for (const AxesBlock* b : blocks(options.axes)) {
          const bool in_12 = b == &k12;
          write_split(rows, memo, in_12 ? f.strain_12 : f.strain_xy);
          write_vector(rows, memo, in_12 ? f.measured_12 : f.measured_xy);
          write_split(rows, memo, in_12 ? f.stress_12 : f.stress_xy);
        }
        if (failure_columns) {
          for (mech::Criterion c : kAllCriteria) {
            if (!f.failure) {
              rows += ",,,,";
              continue;
            }
            const mech::CriterionResult& cr = (*f.failure)[static_cast<int>(c)];
            rows += ',';
            number(rows, memo, cr.FI);
            rows += ',';
            number(rows, memo, cr.SR);
            rows += ',';
            if (cr.LF) number(rows, memo, *cr.LF);
            rows += ',';
            rows += mech::name(cr.mode);
          }
        }
        rows += '\n';
      }
    }
  }
  out.write(rows.data(), rows.size());
}

}  // namespace torvisk::results
