// The JSON result of a case file. Keys and their order follow the documented
// layout; every number is in the case's units and a number that is not finite
// is written as null (JSON has no infinity).
//
// The layout is written once, as a stream of text: the filter writes a line per
// case at the speed of formatting numbers, without building a tree of values
// first (which costs ten times the writing). The indented file is the same text
// laid out as the tree dumps it; to_json parses the line.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "mechanics/laminate.h"
#include "mechanics/utf8.h"
#include "results/format.h"
#include "results/number.h"
#include "results/results.h"

namespace torvisk::results {
namespace {

using mech::Vec3;

// Storage for text, grown ahead of each piece and never cleared: the filter
// keeps one per thread, so a line costs no allocation once the first is written.
struct TextBuffer {
  std::unique_ptr<char[]> data;
  size_t size = 0;
  void grow(size_t at_least) {
    const size_t bigger = std::max(2 * size, at_least + (size_t(1) << 16));
    auto more = std::make_unique_for_overwrite<char[]>(bigger);
    if (size) std::memcpy(more.get(), data.get(), size);
    data = std::move(more);
    size = bigger;
  }
};

// A name in quotes, padded so that it is copied as one block (the text past `size` is scratch).
struct QuotedName {
  char text[32] = {};
  size_t size = 0;
  explicit QuotedName(std::string_view name) {
    text[0] = '"';
    std::memcpy(text + 1, name.data(), std::min(name.size(), sizeof text - 3));
    size = std::min(name.size(), sizeof text - 3) + 2;
    text[size - 1] = '"';
  }
};

// The names mechanics gives criteria, modes and faces, quoted.
struct Names {
  std::vector<QuotedName> criteria, modes, faces;
  Names() {
    for (int c = 0; c < mech::kCriteria; ++c)
      criteria.emplace_back(mech::name(static_cast<mech::Criterion>(c)));
    for (mech::Mode m : {mech::Mode::fibre_tension, mech::Mode::fibre_compression,
                         mech::Mode::matrix_tension, mech::Mode::matrix_compression,
                         mech::Mode::shear})
      modes.emplace_back(mech::name(m));
    for (mech::Face f : mech::kFaces) faces.emplace_back(mech::name(f));
  }
  const QuotedName& of(mech::Criterion c) const { return criteria[static_cast<int>(c)]; }
  const QuotedName& of(mech::Mode m) const { return modes[static_cast<int>(m)]; }
  const QuotedName& of(mech::Face f) const { return faces[static_cast<int>(f)]; }
};

const Names& names() {
  static const Names all;
  return all;
}

// Appends JSON text, putting in the commas between members and elements.
//
// Indented, it writes what nlohmann-json's dump(2) writes for the same value
// (members on lines of their own, two blanks a level, "key": value, numbers in
// the library's own shortest form), so the file needs no tree of values.
class JsonText {
 public:
  JsonText(TextBuffer& out, NumberMemo& memo, bool indented = false)
      : out_(out), memo_(memo), indented_(indented) {
    memo_.forget();
  }
  std::string_view text() const { return {out_.data.get(), used_}; }
  void newline() { room(1); put('\n'); }
  /// False when a string is not valid UTF-8, which the tree refuses (indented text only).
  bool valid() const { return valid_; }

  JsonText& begin_object() { return begin('{'); }
  JsonText& end_object() { return end('}'); }
  JsonText& begin_array() { return begin('['); }
  JsonText& end_array() { return end(']'); }

  // A key written in the code: no character in it needs escaping.
  template <size_t N>
  [[gnu::always_inline]] JsonText& key(const char (&name)[N]) {
    separate(N + 2);
    char* p = at();
    p[0] = '"';
    std::memcpy(p + 1, name, N - 1);
    p[N] = '"';
    p[N + 1] = ':';
    p[N + 2] = ' ';
    used_ += N + 2 + indented_;
    after_key_ = true;
    return *this;
  }
  JsonText& key(std::string_view name) {
    separate();
    quoted(name);
    room(2);
    put(':');
    if (indented_) put(' ');
    after_key_ = true;
    return *this;
  }

  [[gnu::always_inline]] JsonText& number(double value) {
    separate(kNumberChars + 64);
    if (!indented_) {
      used_ = memo_.write(at(), value) - out_.data.get();
    } else if (std::isfinite(value)) {
      used_ = nlohmann::detail::to_chars(at(), at() + 64, value) - out_.data.get();
    } else {
      append("null");
    }
    return *this;
  }
  JsonText& number(const std::optional<double>& value) {
    return value ? number(*value) : null();
  }
  JsonText& integer(long long value) {
    separate(24);
    used_ = std::to_chars(at(), at() + 24, value).ptr - out_.data.get();
    return *this;
  }
  JsonText& boolean(bool value) { return value ? raw("true") : raw("false"); }
  JsonText& string(std::string_view text) {
    separate();
    quoted(text);
    return *this;
  }
  JsonText& null() { return raw("null"); }
  /// JSON text written as it is (a number as the case gave it).
  JsonText& literal(std::string_view text) {
    separate(text.size());
    append(text);
    return *this;
  }
  JsonText& vector(const Vec3& v) {
    if (indented_) {
      begin_array();
      for (int i = 0; i < 3; ++i) number(v[i]);
      return end_array();
    }
    separate(3 * kNumberChars + 4);
    char* p = at();
    *p++ = '[';
    p = memo_.write(p, v[0]);
    *p++ = ',';
    p = memo_.write(p, v[1]);
    *p++ = ',';
    p = memo_.write(p, v[2]);
    *p++ = ']';
    used_ = p - out_.data.get();
    return *this;
  }
  // A name of this program's own (a criterion, mode or face), quoted once beforehand.
  JsonText& key(const QuotedName& name) {
    separate(sizeof name.text + 2);
    std::memcpy(at(), name.text, sizeof name.text);
    used_ += name.size;
    put(':');
    if (indented_) put(' ');
    after_key_ = true;
    return *this;
  }
  JsonText& string(const QuotedName& name) {
    separate(sizeof name.text);
    std::memcpy(at(), name.text, sizeof name.text);
    used_ += name.size;
    return *this;
  }
  JsonText& matrix(const mech::Mat3& m) {
    begin_array();
    for (int i = 0; i < 3; ++i) vector(m.row(i).transpose());
    return end_array();
  }

 private:
  template <size_t N>
  JsonText& raw(const char (&text)[N]) {
    separate(N - 1);
    std::memcpy(at(), text, N - 1);
    used_ += N - 1;
    return *this;
  }
  [[gnu::always_inline]] JsonText& begin(char bracket) {
    separate();
    put(bracket);
    first_ = true;
    ++depth_;
    return *this;
  }
  [[gnu::always_inline]] JsonText& end(char bracket) {
    --depth_;
    // An empty object or array closes on its own line: {} and [].
    if (indented_ && !first_) line_break();
    room(1);
    put(bracket);
    first_ = false;
    return *this;
  }
  void line_break() {
    room(2 * depth_ + 1);
    put('\n');
    std::memset(at(), ' ', 2 * depth_);
    used_ += 2 * depth_;
  }

  // The comma before a member or element, and room for `chars` more after it.
  [[gnu::always_inline]] void separate(size_t chars = 1) {
    room(chars + 1);
    if (after_key_) {
      after_key_ = false;
    } else {
      if (!first_) put(',');
      if (indented_ && depth_ > 0) {
        line_break();
        room(chars + 1);
      }
    }
    first_ = false;
  }
  [[gnu::always_inline]] void room(size_t chars) {
    if (used_ + chars > out_.size) out_.grow(used_ + chars);
  }
  char* at() { return out_.data.get() + used_; }
  void put(char c) { out_.data[used_++] = c; }

  void quoted(std::string_view text) {
    if (indented_ && !utf8::valid(text)) valid_ = false;
    // Six characters at most for each one (a control character as \u00XX), and the quotes.
    room(6 * text.size() + 2);
    put('"');
    size_t plain = 0;
    while (plain < text.size() && text[plain] != '"' && text[plain] != '\\' &&
           static_cast<unsigned char>(text[plain]) >= 0x20)
      ++plain;
    std::memcpy(at(), text.data(), plain);
    used_ += plain;
    for (char c : text.substr(plain)) {
      switch (c) {
        case '"': append("\\\""); break;
        case '\\': append("\\\\"); break;
        case '\n': append("\\n"); break;
        case '\t': append("\\t"); break;
        case '\r': append("\\r"); break;
        // The tree writes these two by name; the line as the parser reads them either way.
        case '\b': append(indented_ ? "\\b" : "\\u0008"); break;
        case '\f': append(indented_ ? "\\f" : "\\u000c"); break;
        default:
          if (static_cast<unsigned char>(c) < 0x20) {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
            append(buffer);
          } else {
            put(c);
          }
      }
    }
    put('"');
  }
  void append(std::string_view text) {
    std::memcpy(at(), text.data(), text.size());
    used_ += text.size();
  }

  TextBuffer& out_;
  NumberMemo& memo_;
  const bool indented_;
  bool valid_ = true;
  int depth_ = 0;
  size_t used_ = 0;
  bool first_ = true;
  bool after_key_ = false;
};

void split(JsonText& j, const mech::Split& s) {
  j.key("total").vector(s.total);
  j.key("mechanical").vector(s.mechanical);
  j.key("residual").vector(s.residual);
  j.key("environmental").vector(s.environmental);
  j.key("expansional").vector(s.expansional);
}

void units_object(JsonText& j, mech::UnitSystem units) {
  const UnitNames& u = unit_names(units);
  j.begin_object();
  j.key("system").string(u.system);
  j.key("stress").string(u.stress);
  j.key("length").string(u.length);
  j.key("temperature").string(u.temperature);
  j.key("load").string(u.load);
  j.key("moment").string(u.moment);
  j.key("curvature").string(u.curvature);
  j.key("density").string(u.density);
  j.key("moisture").string("percent");
  j.end_object();
}

void materials_object(JsonText& j, const mech::Laminate& laminate) {
  j.begin_object();
  for (const mech::Material& m : laminate.materials) {
    j.key(m.name).begin_object();
    j.key("E1").number(m.E1);
    j.key("E2").number(m.E2);
    j.key("G12").number(m.G12);
    j.key("nu12").number(m.nu12);
    j.key("alpha1").number(m.alpha1);
    j.key("alpha2").number(m.alpha2);
    j.key("beta1").number(m.beta1);
    j.key("beta2").number(m.beta2);
    if (const auto& s = m.strengths) {
      j.key("strengths").begin_object();
      const std::pair<const char*, double> values[] = {
          {"Xt", s->Xt},   {"Xc", s->Xc},   {"Yt", s->Yt},   {"Yc", s->Yc},
          {"S", s->S},     {"ST", s->ST},   {"e1t", s->e1t}, {"e1c", s->e1c},
          {"e2t", s->e2t}, {"e2c", s->e2c}, {"g12u", s->g12u}, {"F12_star", s->F12_star},
          {"puck_p_plus", s->puck_p_plus}, {"puck_p_minus", s->puck_p_minus}};
      for (const auto& [name, value] : values) j.key(name).number(value);
      j.end_object();
    }
    m.density ? j.key("density").number(*m.density) : j.key("density").null();
    j.key("source").string(m.source);
    j.end_object();
  }
  j.end_object();
}

void laminate_object(JsonText& j, const mech::Laminate& laminate, const mech::Response* response) {
  double thickness = 0;
  for (const mech::Ply& p : laminate.plies) thickness += p.thickness;
  j.begin_object();
  j.key("thickness").number(response ? response->thickness : thickness);
  j.key("symmetric").boolean(mech::is_symmetric(laminate));
  j.key("plies").begin_array();
  for (size_t k = 0; k < laminate.plies.size(); ++k) {
    const mech::Ply& p = laminate.plies[k];
    j.begin_object();
    j.key("ply").integer(k + 1);
    p.core ? j.key("angle").null() : j.key("angle").number(p.angle);
    j.key("thickness").number(p.thickness);
    p.core ? j.key("material").null()
           : j.key("material").string(laminate.materials.at(p.material).name);
    j.key("core").boolean(p.core);
    if (response && response->z.size() == laminate.plies.size() + 1) {
      j.key("z_top").number(response->z[k]);
      j.key("z_bottom").number(response->z[k + 1]);
    }
    j.end_object();
  }
  j.end_array();
  j.end_object();
}

void constants_object(JsonText& j, const mech::Constants& c) {
  j.begin_object();
  const std::pair<const char*, double> values[] = {
      {"Ex", c.Ex},   {"Ey", c.Ey},     {"Gxy", c.Gxy},   {"nuxy", c.nuxy},   {"nuyx", c.nuyx},
      {"Efx", c.Efx}, {"Efy", c.Efy},   {"Gfxy", c.Gfxy}, {"nufxy", c.nufxy}, {"nufyx", c.nufyx}};
  for (const auto& [name, value] : values) j.key(name).number(value);
  j.key("apparent").boolean(c.apparent);
  j.end_object();
}

void face_object(JsonText& j, const mech::FaceState& f, Axes axes) {
  j.begin_object();
  j.key("z").number(f.z);
  if (axes != Axes::xy) {
    j.key("strain_12").begin_object();
    split(j, f.strain_12);
    j.key("measured").vector(f.measured_12);
    j.end_object();
    j.key("stress_12").begin_object();
    split(j, f.stress_12);
    j.end_object();
  }
  if (axes != Axes::a12) {
    j.key("strain_xy").begin_object();
    split(j, f.strain_xy);
    j.key("measured").vector(f.measured_xy);
    j.end_object();
    j.key("stress_xy").begin_object();
    split(j, f.stress_xy);
    j.end_object();
  }
  if (f.failure) {
    j.key("failure").begin_object();
    for (mech::Criterion c : kAllCriteria) {
      const mech::CriterionResult& r = (*f.failure)[static_cast<int>(c)];
      j.key(names().of(c)).begin_object();
      j.key("FI").number(r.FI);
      j.key("SR").number(r.SR);
      j.key("LF").number(r.LF);
      j.key("mode").string(names().of(r.mode));
      if (r.puck) {
        j.key("iff").string(mech::name(r.puck->iff));
        j.key("fracture_angle").number(r.puck->angle);
      }
      j.end_object();
    }
    j.end_object();
  }
  j.end_object();
}

void first_ply_object(JsonText& j, const mech::Response& r, double factor, bool summary) {
  j.begin_object();
  for (mech::Criterion c : kAllCriteria) {
    const mech::FirstPlyFailure& f = r.first_ply[static_cast<int>(c)];
    j.key(names().of(c)).begin_object();
    j.key("LF").number(f.LF);
    j.key("MS").number(mech::margin(f.LF, factor));
    if (!summary) {
      f.LF ? j.key("ply").integer(f.at.ply) : j.key("ply").null();
      f.LF ? j.key("face").string(names().of(f.at.face)) : j.key("face").null();
      f.LF ? j.key("mode").string(names().of(f.mode)) : j.key("mode").null();
      j.key("ties").begin_array();
      for (const mech::PlyFace& t : f.ties) {
        j.begin_object();
        j.key("ply").integer(t.ply);
        j.key("face").string(names().of(t.face));
        j.end_object();
      }
      j.end_array();
    }
    j.end_object();
  }
  j.end_object();
}

void plies_array(JsonText& j, const std::vector<int>& plies) {
  j.begin_array();
  for (int p : plies) j.integer(p);
  j.end_array();
}

void last_ply_object(JsonText& j, const mech::Response& r, double factor, bool summary) {
  const std::array<mech::LastPlyFailure, mech::kCriteria>& all = *r.last_ply;
  j.begin_object();
  for (mech::Criterion c : kAllCriteria) {
    const mech::LastPlyFailure& f = all[static_cast<int>(c)];
    j.key(names().of(c)).begin_object();
    j.key("LPF").number(f.LPF);
    j.key("MS").number(mech::margin(f.LPF, factor));
    if (!summary) {
      j.key("steps").begin_array();
      for (const mech::LastPlyStep& s : f.steps) {
        j.begin_object();
        j.key("LF").number(s.LF);
        j.key("plies").begin_array();
        for (int p : s.plies) j.integer(p);
        j.end_array();
        j.key("modes").begin_array();
        for (mech::Mode m : s.modes) j.string(names().of(m));
        j.end_array();
        if (r.discount == mech::Discount::mode) {
          j.key("degraded");
          plies_array(j, s.degraded);
          j.key("removed");
          plies_array(j, s.removed);
        }
        j.end_object();
      }
      j.end_array();
    }
    j.end_object();
  }
  j.end_object();
}

void plies_array(JsonText& j, const mech::Response& r, const WriteOptions& options) {
  j.begin_array();
  for (size_t k = 0; k < r.plies.size(); ++k) {
    j.begin_object();
    j.key("ply").integer(k + 1);
    j.key("faces").begin_object();
    for (mech::Face f : mech::kFaces) {
      if (!options.faces[static_cast<int>(f)]) continue;
      j.key(names().of(f));
      face_object(j, r.plies[k].faces[static_cast<int>(f)], options.axes);
    }
    j.end_object();
    j.end_object();
  }
  j.end_array();
}

void load_case_object(JsonText& j, const Document& doc, size_t i, const WriteOptions& options) {
  const mech::LoadCase& load = *doc.loads.at(i);
  const mech::Response& r = *doc.responses.at(i);
  j.begin_object();
  j.key("name").string(load.name);
  if (!options.summary) {
    j.key("N").vector(load.N);
    j.key("M").vector(load.M);
    j.key("temperature").number(load.temperature);
    j.key("cure_temperature").number(load.cure_temperature);
    j.key("moisture").begin_object();
    const auto& materials = doc.laminate->materials;
    for (size_t m = 0; m < materials.size(); ++m)
      j.key(materials[m].name).number(m < load.moisture.size() ? load.moisture[m] : 0.0);
    j.end_object();
    j.key("resultants").begin_object();
    j.key("N_thermal").vector(r.N_thermal);
    j.key("M_thermal").vector(r.M_thermal);
    j.key("N_moisture").vector(r.N_moisture);
    j.key("M_moisture").vector(r.M_moisture);
    j.end_object();
    j.key("midplane").begin_object();
    j.key("strain").begin_object();
    j.key("mechanical").vector(r.strain_mechanical);
    j.key("environmental").vector(r.strain_environmental);
    j.key("total").vector(r.strain_total);
    j.end_object();
    j.key("curvature").begin_object();
    j.key("mechanical").vector(r.curvature_mechanical);
    j.key("environmental").vector(r.curvature_environmental);
    j.key("total").vector(r.curvature_total);
    j.end_object();
    j.end_object();
    j.key("plies");
    plies_array(j, r, options);
  }
  if (r.has_failure) {
    j.key("first_ply_failure");
    first_ply_object(j, r, load.factor, options.summary);
  }
  if (r.has_failure && r.last_ply) {
    j.key("last_ply_failure");
    last_ply_object(j, r, load.factor, options.summary);
  }
  j.end_object();
}

// The plate: its inputs, buckling per load case, the frequencies (null with a
// note when a density is missing) and, with a pressure, the bending point.
void plate_object(JsonText& j, const Document& doc, const WriteOptions& options) {
  const mech::Plate& p = *doc.plate;
  const mech::PlateResponse& r = *doc.plate_response;
  j.begin_object();
  j.key("a").number(p.a);
  j.key("b").number(p.b);
  j.key("edges").string("SSSS");
  j.key("terms").integer(p.terms);
  j.key("reduced_stiffness").boolean(r.reduced_stiffness);
  j.key("mass_per_area").number(r.mass_per_area);
  j.key("buckling").begin_array();
  for (size_t i = 0; i < r.buckling.size(); ++i) {
    const mech::Buckling& b = r.buckling[i];
    j.begin_object();
    j.key("load_case").string(i < doc.loads.size() ? doc.loads[i]->name : std::string());
    j.key("lambda").number(b.lambda);
    b.lambda ? j.key("m").integer(b.m) : j.key("m").null();
    b.lambda ? j.key("n").integer(b.n) : j.key("n").null();
    j.end_object();
  }
  j.end_array();
  if (r.frequencies) {
    j.key("frequencies").begin_array();
    for (const mech::Frequency& f : *r.frequencies) {
      j.begin_object();
      j.key("m").integer(f.m);
      j.key("n").integer(f.n);
      j.key("hz").number(f.hz);
      j.end_object();
    }
    j.end_array();
  } else {
    j.key("frequencies").null();
    j.key("note").string(density_note(doc));
  }
  if (r.bending) {
    const mech::Bending& b = *r.bending;
    j.key("bending").begin_object();
    j.key("pressure").number(b.pressure);
    j.key("w_max").number(b.w_max);
    j.key("x").number(b.x);
    j.key("y").number(b.y);
    j.key("M").vector(b.M);
    if (!options.summary) {
      j.key("plies");
      plies_array(j, b.response, options);
    }
    if (b.response.has_failure) {
      j.key("first_ply_failure");
      first_ply_object(j, b.response, 1.0, options.summary);
    }
    j.end_object();
  }
  j.end_object();
}

// The case's critical margin of safety, or null.
void critical_object(JsonText& j, const Document& doc) {
  const std::optional<mech::CriticalMargin> c =
      mech::critical_margin(doc.loads, doc.responses, doc.sign_off);
  if (!c) {
    j.null();
    return;
  }
  j.begin_object();
  j.key("MS").number(c->MS);
  j.key("load_case").string(doc.loads.at(c->load_case)->name);
  j.key("criterion").string(names().of(c->criterion));
  j.key("ply").integer(c->at.ply);
  j.key("face").string(names().of(c->at.face));
  j.key("mode").string(names().of(c->mode));
  j.end_object();
}

void document_text(JsonText& j, const Document& doc, const WriteOptions& options) {
  // The stiffness and constants belong to the laminate, the same for every load case.
  const mech::Response* first = doc.responses.empty() ? nullptr : doc.responses.front();
  j.begin_object();
  j.key("torvisk").string(kVersion);
  if (doc.id) doc.id_is_number ? j.key("id").literal(*doc.id) : j.key("id").string(*doc.id);
  j.key("title").string(doc.title);
  j.key("units");
  units_object(j, doc.units);
  if (!options.summary) {
    j.key("materials");
    materials_object(j, *doc.laminate);
    j.key("laminate");
    laminate_object(j, *doc.laminate, first);
    if (first) {
      j.key("stiffness").begin_object();
      j.key("A").matrix(first->A);
      j.key("B").matrix(first->B);
      j.key("D").matrix(first->D);
      j.end_object();
      j.key("compliance").begin_object();
      j.key("A'").matrix(first->Ap);
      j.key("B'").matrix(first->Bp);
      j.key("C'").matrix(first->Cp);
      j.key("D'").matrix(first->Dp);
      j.end_object();
    }
  }
  if (first) {
    j.key("constants");
    constants_object(j, first->constants);
  }
  j.key("load_cases").begin_array();
  for (size_t i = 0; i < doc.responses.size(); ++i) load_case_object(j, doc, i, options);
  j.end_array();
  j.key("critical");
  critical_object(j, doc);
  if (doc.plate && doc.plate_response) {
    j.key("plate");
    plate_object(j, doc, options);
  }
  j.end_object();
}

// `torvisk plate`: the plate object, after what every result begins with.
void plate_document_text(JsonText& j, const Document& doc, const WriteOptions& options) {
  j.begin_object();
  j.key("torvisk").string(kVersion);
  j.key("title").string(doc.title);
  j.key("units");
  units_object(j, doc.units);
  j.key("plate");
  plate_object(j, doc, options);
  j.end_object();
}

}  // namespace

nlohmann::ordered_json units_json(mech::UnitSystem units) {
  TextBuffer buffer;
  auto memo = std::make_unique<NumberMemo>(NumberMemo::Form::json);
  JsonText j(buffer, *memo);
  units_object(j, units);
  return nlohmann::ordered_json::parse(j.text());
}

nlohmann::ordered_json to_json(const Document& doc, const WriteOptions& options) {
  TextBuffer buffer;
  auto memo = std::make_unique<NumberMemo>(NumberMemo::Form::json);
  JsonText j(buffer, *memo);
  document_text(j, doc, options);
  return nlohmann::ordered_json::parse(j.text());
}

namespace {

// The indented JSON result without its final newline.
std::string indented_json(const Document& doc, const WriteOptions& options) {
  // The tree keeps one member of a repeated key and refuses text that is not UTF-8: such a
  // document goes through the tree, so it comes out (or fails) as it always did.
  bool distinct = true;
  if (doc.laminate) {
    const auto& materials = doc.laminate->materials;
    for (size_t a = 0; a < materials.size(); ++a)
      for (size_t b = a + 1; b < materials.size(); ++b)
        if (materials[a].name == materials[b].name) distinct = false;
  }
  if (distinct) {
    TextBuffer buffer;
    auto memo = std::make_unique<NumberMemo>(NumberMemo::Form::json);
    JsonText j(buffer, *memo, true);
    document_text(j, doc, options);
    if (j.valid()) return std::string(j.text());
  }
  return to_json(doc, options).dump(2);
}

}  // namespace

void write_json(std::ostream& out, const Document& doc, const WriteOptions& options) {
  out << indented_json(doc, options) << '\n';
}

void write_json_array(std::ostream& out, const std::vector<Document>& docs, const WriteOptions& options) {
  // Laid out as the tree dumps an array of the objects: each one level deeper. No string holds
  // a raw line end, so every line end of an object's text is one of its layout.
  out << '[';
  for (size_t k = 0; k < docs.size(); ++k) {
    std::string text = indented_json(docs[k], options);
    out << (k == 0 ? "\n  " : ",\n  ");
    for (char c : text) {
      out.put(c);
      if (c == '\n') out << "  ";
    }
  }
  out << (docs.empty() ? "]\n" : "\n]\n");
}

void write_plate_json(std::ostream& out, const Document& doc, const WriteOptions& options) {
  TextBuffer buffer;
  auto memo = std::make_unique<NumberMemo>(NumberMemo::Form::json);
  JsonText j(buffer, *memo, true);
  plate_document_text(j, doc, options);
  if (j.valid()) {
    j.newline();
    const std::string_view text = j.text();
    out.write(text.data(), text.size());
    return;
  }
  TextBuffer line;
  auto line_memo = std::make_unique<NumberMemo>(NumberMemo::Form::json);
  JsonText l(line, *line_memo);
  plate_document_text(l, doc, options);
  out << nlohmann::ordered_json::parse(l.text()).dump(2) << '\n';
}

void write_json_line(std::ostream& out, const Document& doc, const WriteOptions& options) {
  thread_local TextBuffer buffer;
  thread_local NumberMemo memo(NumberMemo::Form::json);
  JsonText j(buffer, memo);
  document_text(j, doc, options);
  j.newline();
  const std::string_view text = j.text();
  out.write(text.data(), text.size());
}

}  // namespace torvisk::results
