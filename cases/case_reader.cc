#include "cases/case_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <map>

#include "cases/layup.h"
#include "cases/material_files.h"
#include "cases/units.h"
#include "mechanics/failure.h"
#include "mechanics/micromechanics.h"
#include "cases/tree.h"

namespace torvisk::cases {

bool StrengthInput::any() const {
  return Xt || Xc || Yt || Yc || S || ST || e1t || e1c || e2t || e2c || g12u || F12_star ||
         puck_p_plus || puck_p_minus;
}

mech::Strengths resolve(const StrengthInput& input, const mech::Material& elastic) {
  mech::Strengths s;
  s.Xt = *input.Xt, s.Xc = *input.Xc, s.Yt = *input.Yt, s.Yc = *input.Yc, s.S = *input.S;
  s.ST = input.ST.value_or(0);
  s.e1t = input.e1t.value_or(0), s.e1c = input.e1c.value_or(0);
  s.e2t = input.e2t.value_or(0), s.e2c = input.e2c.value_or(0), s.g12u = input.g12u.value_or(0);
  if (input.F12_star) s.F12_star = *input.F12_star;
  if (input.puck_p_plus) s.puck_p_plus = *input.puck_p_plus;
  if (input.puck_p_minus) s.puck_p_minus = *input.puck_p_minus;
  // The mechanics owns the defaults of what is left unset (0).
  return mech::resolved_strengths(elastic, s);
}

std::string read_text_file(const std::string& path) {
  // Say why, as the system does: a misspelt name and a locked file read differently.
  auto refuse = [&](const std::string& why) { return CaseError(path, 0, "cannot read the file: " + why); };
  // Opened without waiting, so a pipe nobody writes to cannot hold the run.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) throw refuse(std::strerror(errno));
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat info;
  if (::fstat(fd, &info) != 0) throw refuse(std::strerror(errno));
  if (S_ISDIR(info.st_mode)) throw refuse(std::strerror(EISDIR));
  if (!S_ISREG(info.st_mode)) throw refuse("not a regular file (a device, a pipe or a socket)");
  const std::string too_large = "larger than " + std::to_string(kMostCaseBytes) +
                                " bytes, the most a case or strengths file may hold";
  if (std::uintmax_t(info.st_size) > kMostCaseBytes) throw refuse(too_large);
  std::string text(std::size_t(info.st_size), '\0');
  std::size_t got = 0;
  for (;;) {
    if (got == text.size()) {  // a file still growing: read on, within the bound
      if (text.size() > kMostCaseBytes) throw refuse(too_large);
      text.resize(std::min(text.size() + 65536, kMostCaseBytes + 1));
    }
    const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw refuse(std::strerror(errno));
    if (n == 0) break;
    got += std::size_t(n);
  }
  text.resize(got);
  return text;
}

int edit_distance(std::string_view a, std::string_view b) {
  std::vector<int> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = static_cast<int>(j);
  for (std::size_t i = 1; i <= a.size(); ++i) {
    int diagonal = row[0];
    row[0] = static_cast<int>(i);
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const int above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

namespace {

using Kind = Value::Kind;

std::string shortest(double x) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, x);
  return std::string(buffer, result.ptr);
}

constexpr const char* kStrengthKeys[] = {"Xt",  "Xc",  "Yt",  "Yc",   "S",       "ST",
                                         "e1t", "e1c", "e2t", "e2c", "g12u", "F12_star"};

// The checks every table of a case goes through, with messages naming the
// file and the line of the key at fault.
class Reader {
 public:
  explicit Reader(std::string file, bool layup_optional = false)
      : file_(std::move(file)), layup_optional_(layup_optional) {}
  const std::string& file() const { return file_; }
  // A design case lays its own plies: the layup is then only a baseline.
  bool layup_optional() const { return layup_optional_; }

  [[noreturn]] void fail(int line, const std::string& message, int column = 0) const {
    throw CaseError(file_, line, message, column);
  }

  // Every key of `table` must be one of `known`.
  void only(const Value& table, std::initializer_list<std::string_view> known,
            const std::string& where) const {
    only(table, std::vector<std::string_view>(known), where);
  }
  void only(const Value& table, const std::vector<std::string_view>& known,
            const std::string& where) const {
    for (const auto& [key, value] : table.members) {
      if (std::find(known.begin(), known.end(), key) != known.end()) continue;
      std::string message = "unknown key '" + key + "' in " + where;
      std::string_view best;
      int best_distance = 3;
      for (std::string_view k : known) {
        const int d = edit_distance(key, k);
        if (d < best_distance) best = k, best_distance = d;
      }
      if (!best.empty()) message += " (did you mean '" + std::string(best) + "'?)";
      fail(value.line, message);
    }
  }

  const Value& expect(const Value& v, Kind kind, const std::string& name, const char* what) const {
    if (v.kind != kind) fail(v.line, name + " must be " + what + ", got " + kind_name(v));
    return v;
  }
  double number(const Value& v, const std::string& name) const {
    expect(v, Kind::number, name, "a number");
    if (!std::isfinite(v.number)) fail(v.line, name + " must be a finite number");
    return v.number;
  }
  double positive(const Value& v, const std::string& name) const {
    const double x = number(v, name);
    if (!(x > 0)) fail(v.line, name + " must be positive, got " + shortest(x));
    return x;
  }
  const std::string& string(const Value& v, const std::string& name) const {
    return expect(v, Kind::string, name, "a string").text;
  }
  mech::Vec3 vector3(const Value& v, const std::string& name, const char* components) const {
    if (v.kind != Kind::array || v.items.size() != 3)
      fail(v.line, name + " must be an array of 3 numbers " + components);
    mech::Vec3 out;
    for (int i = 0; i < 3; ++i) out[i] = number(v.items[i], name + "[" + std::to_string(i) + "]");
    return out;
  }

  mech::UnitSystem units(const Value& v) const {
    const std::string& text = string(v, "units");
    if (const auto units = unit_system_named(text)) return *units;
    fail(v.line, "units must be \"SI\", \"N-mm\" or \"US\", got \"" + text + "\"");
  }

  // The strength keys of a material table, each positive, F12_star in (-1, 1).
  StrengthInput strengths(const Value& table) const {
    StrengthInput in;
    std::optional<double>* slots[] = {&in.Xt,  &in.Xc,  &in.Yt,  &in.Yc,  &in.S,    &in.ST,
                                      &in.e1t, &in.e1c, &in.e2t, &in.e2c, &in.g12u, &in.F12_star};
    for (auto [key, slot] : {std::pair{"puck_p_plus", &in.puck_p_plus}, {"puck_p_minus", &in.puck_p_minus}}) {
      const Value* v = table.find(key);
      if (!v) continue;
      const double p = number(*v, key);
      if (!(p >= 0 && p <= 1)) fail(v->line, std::string(key) + " must lie between 0 and 1, got " + shortest(p));
      *slot = p;
    }
    for (int k = 0; k < 12; ++k) {
      const Value* v = table.find(kStrengthKeys[k]);
      if (!v) continue;
      if (k == 11) {
        const double f = number(*v, "F12_star");
        if (!(f > -1 && f < 1))
          fail(v->line, "F12_star must lie strictly between -1 and 1, got " + shortest(f));
        *slots[k] = f;
      } else {
        *slots[k] = positive(*v, kStrengthKeys[k]);
      }
    }
    return in;
  }

  // All five strengths or none: a criterion cannot run on part of them.
  void check_complete(const StrengthInput& in, int line, const std::string& material) const {
    if (!in.any() || in.complete()) return;
    const std::pair<const char*, bool> five[] = {
        {"Xt", bool(in.Xt)}, {"Xc", bool(in.Xc)}, {"Yt", bool(in.Yt)}, {"Yc", bool(in.Yc)}, {"S", bool(in.S)}};
    std::string missing;
    for (auto [name, given] : five)
      if (!given) missing += std::string(missing.empty() ? "" : ", ") + name;
    fail(line, "material '" + material + "' gives strength keys but not " + missing +
                   " (strengths need all of Xt, Xc, Yt, Yc, S)");
  }

 private:
  std::string file_;
  bool layup_optional_ = false;
};

void check_admissible(const Reader& r, const mech::Material& m, const Value& table) {
  const std::optional<MaterialFault> fault = material_fault(m);
  if (!fault) return;
  const Value* at = table.find(fault->key);
  r.fail(at ? at->line : table.line, fault->message);
}

struct MaterialDefaults {
  std::optional<double> ply_thickness;  // a library material's own
};

// The keys of a typed material, in a case and in a material file alike.
const std::vector<std::string_view> kTypedKeys = {
    "E1",  "E2",  "G12", "nu12", "alpha1", "alpha2",   "beta1",       "beta2",        "density",
    "Xt",  "Xc",  "Yt",  "Yc",   "S",      "ST",       "e1t",         "e1c",          "e2t",
    "e2c", "g12u", "F12_star", "puck_p_plus", "puck_p_minus", "fibre", "matrix", "Vf"};

std::vector<std::string_view> typed_keys_and(std::initializer_list<std::string_view> more) {
  std::vector<std::string_view> keys(more);
  keys.insert(keys.end(), kTypedKeys.begin(), kTypedKeys.end());
  return keys;
}

bool gives_constituents(const Value& table) {
  return table.find("fibre") || table.find("matrix") || table.find("Vf");
}

// A ply from `fibre = {...}`, `matrix = {...}` and `Vf`: its elastic and
// expansion values are derived, so typing them too would say two things.
mech::Material read_constituents(const Reader& r, const std::string& name, const Value& table) {
  const std::string what = "material '" + name + "'";
  for (const char* key : {"E1", "E2", "G12", "nu12", "alpha1", "alpha2"})
    if (const Value* v = table.find(key))
      r.fail(v->line, what + " is made from fibre and matrix, which give its " + key + ": type one or the other");
  const Value* fibre = table.find("fibre");
  const Value* matrix = table.find("matrix");
  const Value* vf = table.find("Vf");
  if (!fibre || !matrix || !vf)
    r.fail(table.line, what + " from constituents needs fibre = { E1, E2, G12, nu12, alpha1, alpha2 }, "
                              "matrix = { E, nu, alpha } and Vf");
  r.expect(*fibre, Kind::table, "fibre", "a table such as { E1 = 230e9, E2 = 15e9, ... }");
  r.only(*fibre, {"E1", "E2", "G12", "nu12", "alpha1", "alpha2"}, "the fibre of " + what);
  r.expect(*matrix, Kind::table, "matrix", "a table such as { E = 3.5e9, nu = 0.35, alpha = 60e-6 }");
  r.only(*matrix, {"E", "nu", "alpha"}, "the matrix of " + what);
  mech::Fibre f;
  for (auto [key, slot] : {std::pair{"E1", &f.E1}, {"E2", &f.E2}, {"G12", &f.G12}, {"nu12", &f.nu12}}) {
    const Value* v = fibre->find(key);
    if (!v) r.fail(fibre->line, "the fibre of " + what + " needs " + key);
    *slot = key == std::string_view("nu12") ? r.number(*v, "fibre nu12") : r.positive(*v, std::string("fibre ") + key);
  }
  if (const Value* v = fibre->find("alpha1")) f.alpha1 = r.number(*v, "fibre alpha1");
  if (const Value* v = fibre->find("alpha2")) f.alpha2 = r.number(*v, "fibre alpha2");
  mech::Matrix m;
  const Value* E = matrix->find("E");
  const Value* nu = matrix->find("nu");
  if (!E || !nu) r.fail(matrix->line, "the matrix of " + what + " needs E and nu");
  m.E = r.positive(*E, "matrix E");
  m.nu = r.number(*nu, "matrix nu");
  // An isotropic solid's Poisson ratio lies in (-1, 0.5); outside, Gm is not a modulus.
  if (!(m.nu > -1 && m.nu < 0.5)) r.fail(nu->line, "matrix nu must lie between -1 and 0.5, got " + shortest(m.nu));
  if (const Value* v = matrix->find("alpha")) m.alpha = r.number(*v, "matrix alpha");
  const double fraction = r.number(*vf, "Vf");
  if (!(fraction > 0 && fraction < 1)) r.fail(vf->line, "Vf must lie strictly between 0 and 1, got " + shortest(fraction));
  mech::Material ply = mech::ply_from_constituents(f, m, fraction);
  ply.source = "fibre and matrix at Vf = " + shortest(fraction) +
               ": rule of mixtures, Halpin-Tsai (xi = 2 for E2, 1 for G12), Schapery's expansion";
  return ply;
}

// The typed keys of `table` onto `m` and `in`, each replacing what was there
// (a library's value, or nothing).
void read_typed_keys(const Reader& r, const Value& table, mech::Material& m, StrengthInput& in) {
  for (auto [key, slot] : {std::pair{"E1", &m.E1}, {"E2", &m.E2}, {"G12", &m.G12}})
    if (const Value* v = table.find(key)) *slot = r.positive(*v, key);
  for (auto [key, slot] : {std::pair{"nu12", &m.nu12}, {"alpha1", &m.alpha1}, {"alpha2", &m.alpha2},
                           {"beta1", &m.beta1}, {"beta2", &m.beta2}})
    if (const Value* v = table.find(key)) *slot = r.number(*v, key);
  if (const Value* v = table.find("density")) m.density = r.positive(*v, "density");
  const StrengthInput typed = r.strengths(table);
  std::optional<double>* slots[] = {&in.Xt,  &in.Xc,  &in.Yt,  &in.Yc,   &in.S,        &in.ST,
                                    &in.e1t, &in.e1c, &in.e2t, &in.e2c,  &in.g12u,     &in.F12_star,
                                    &in.puck_p_plus, &in.puck_p_minus};
  const std::optional<double>* given[] = {&typed.Xt,  &typed.Xc,  &typed.Yt,  &typed.Yc,
                                          &typed.S,   &typed.ST,  &typed.e1t, &typed.e1c,
                                          &typed.e2t, &typed.e2c, &typed.g12u, &typed.F12_star,
                                          &typed.puck_p_plus, &typed.puck_p_minus};
  for (std::size_t k = 0; k < std::size(slots); ++k)
    if (*given[k]) *slots[k] = *given[k];
}

mech::Material read_material(const Reader& r, const std::string& name, const Value& table,
                             mech::UnitSystem units, MaterialLibrary& library, MaterialDefaults& defaults) {
  r.expect(table, Kind::table, "materials." + name, "a table");
  r.only(table, typed_keys_and({"library"}), "[materials." + name + "]");
  mech::Material m;
  StrengthInput in;
  if (const Value* wanted_key = table.find("library")) {
    const std::string& wanted = r.string(*wanted_key, "library");
    if (gives_constituents(table))
      r.fail(wanted_key->line, "material '" + name + "' names a library material and constituents: give one");
    const std::optional<LibraryMaterial> entry = library.find(wanted, units);
    if (!entry) r.fail(wanted_key->line, library.not_found(wanted));
    m = entry->material;
    in = entry->strengths;
    defaults.ply_thickness = entry->ply_thickness;
  } else if (gives_constituents(table)) {
    m = read_constituents(r, name, table);
  } else {
    for (const char* key : {"E1", "E2", "G12", "nu12"})
      if (!table.find(key))
        r.fail(table.line, "material '" + name + "' needs " + key + " (or a library name)");
  }
  m.name = name;
  // Typed keys beside a library name replace the library's values.
  read_typed_keys(r, table, m, in);
  r.check_complete(in, table.line, name);
  check_admissible(r, m, table);
  m.strengths.reset();
  if (in.complete()) m.strengths = resolve(in, m);
  return m;
}

struct Materials {
  std::vector<mech::Material> list;
  std::vector<MaterialDefaults> defaults;
  int index(const std::string& name) const {
    for (std::size_t k = 0; k < list.size(); ++k)
      if (list[k].name == name) return static_cast<int>(k);
    return -1;
  }
  std::string names() const {
    std::string out;
    for (const mech::Material& m : list) out += (out.empty() ? "" : ", ") + m.name;
    return out;
  }
};

int material_named(const Reader& r, const Materials& materials, const Value& v) {
  const std::string& name = r.string(v, "material");
  const int k = materials.index(name);
  if (k < 0) {
    r.fail(v.line, "no material '" + name + "'" +
                       (materials.list.empty() ? std::string(": the case defines none")
                                               : "; the case defines " + materials.names()));
  }
  return k;
}

void read_laminate(const Reader& r, const Value& table, const Materials& materials, Case& c) {
  r.expect(table, Kind::table, "laminate", "a table");
  r.only(table, {"layup", "ply", "ply_thickness", "material", "core"}, "[laminate]");
  const Value* layup = table.find("layup");
  const Value* plies = table.find("ply");
  if (layup && plies) r.fail(plies->line, "give either layup or [[laminate.ply]] tables, not both");
  if (!layup && !plies && !r.layup_optional())
    r.fail(table.line, "the laminate needs a layup or [[laminate.ply]] tables");

  // The laminate's material and ply thickness: defaults for every ply.
  int material = -1;
  const Value* material_key = table.find("material");
  if (material_key) material = material_named(r, materials, *material_key);
  else if (materials.list.size() == 1) material = 0;
  std::optional<double> thickness;
  if (const Value* t = table.find("ply_thickness")) thickness = r.positive(*t, "ply_thickness");
  c.material = material;
  c.ply_thickness = thickness;
  if (!thickness && material >= 0) c.ply_thickness = materials.defaults[material].ply_thickness;
  c.laminate_line = table.line;
  if (!layup && !plies) return;

  std::optional<double> core_thickness;
  const Value* core = table.find("core");
  if (core) {
    r.expect(*core, Kind::table, "core", "a table such as { thickness = 10e-3 }");
    r.only(*core, {"thickness", "density"}, "the laminate's core");
    const Value* t = core->find("thickness");
    if (!t) r.fail(core->line, "the core needs a thickness");
    core_thickness = r.positive(*t, "core thickness");
    if (const Value* d = core->find("density")) c.laminate.core_density = r.positive(*d, "core density");
  }

  auto ply_material = [&](const Value* key, int line) {
    const int k = key ? material_named(r, materials, *key) : material;
    if (k < 0)
      r.fail(line, materials.list.empty() ? "the case defines no [materials]"
                                          : "which material? give material = \"...\" (the case defines " +
                                                materials.names() + ")");
    return k;
  };
  auto ply_thickness = [&](int k, int line) {
    if (thickness) return *thickness;
    if (materials.defaults[k].ply_thickness) return *materials.defaults[k].ply_thickness;
    r.fail(line, "which ply thickness? give ply_thickness (material '" + materials.list[k].name +
                     "' has none of its own)");
  };

  if (layup) {
    const std::string& text = r.string(*layup, "layup");
    std::vector<LayupPly> parsed;
    try {
      parsed = parse_layup(text);
    } catch (const LayupError& error) {
      // The layup's column is the file's where the string is spelled as it reads.
      if (layup->verbatim && layup->column > 0)
        r.fail(layup->line, "layup \"" + text + "\": " + error.reason(), layup->column + error.column());
      r.fail(layup->line, error.what());
    }
    c.layup = text;
    // A symmetric layup with a core and no 'C' has one natural place for it:
    // the middle of the mirror, as "[0/±45/90/C]s" would put it.
    const std::size_t last = text.find_last_not_of(" \t");
    const bool mirrored = last != std::string::npos && (text[last] == 's' || text[last] == 'S');
    const bool marked = std::any_of(parsed.begin(), parsed.end(), [](const LayupPly& p) { return p.core; });
    if (core && !marked && mirrored) {
      LayupPly middle;
      middle.core = true;
      parsed.insert(parsed.begin() + std::ptrdiff_t(parsed.size() / 2), middle);
    }
    bool has_core = false;
    for (const LayupPly& p : parsed) {
      mech::Ply ply;
      if (p.core) {
        if (!core_thickness) r.fail(layup->line, "the layup has a core 'C' but the laminate no core = { thickness = ... }");
        ply.core = true;
        ply.thickness = *core_thickness;
        has_core = true;
      } else {
        ply.material = ply_material(material_key, layup->line);
        ply.angle = p.angle;
        ply.thickness = ply_thickness(ply.material, layup->line);
      }
      c.laminate.plies.push_back(ply);
    }
    if (core && !has_core) r.fail(core->line, "a core is given but the layup has no 'C' to place it (unmarked, only a symmetric layup puts it at the middle)");
    return;
  }

  if (plies->kind != Kind::array || plies->items.empty())
    r.fail(plies->line, "ply must be an array of tables ([[laminate.ply]])");
  if (core) r.fail(core->line, "with [[laminate.ply]] tables the core is a ply: { core = true, thickness = ... }");
  if (plies->items.size() > kMostPlyTables)
    r.fail(plies->items[kMostPlyTables].line,
           "a laminate may have at most " + std::to_string(kMostPlyTables) + " [[laminate.ply]] tables");
  int cores = 0;
  for (const Value& item : plies->items) {
    r.expect(item, Kind::table, "a ply", "a table");
    mech::Ply ply;
    const Value* is_core = item.find("core");
    if (is_core && r.expect(*is_core, Kind::boolean, "core", "true or false").boolean) {
      r.only(item, {"core", "thickness", "density"}, "a core ply");
      if (++cores > 1) r.fail(item.line, "at most one core ply");
      const Value* t = item.find("thickness");
      if (!t) r.fail(item.line, "the core ply needs a thickness");
      ply.core = true;
      ply.thickness = r.positive(*t, "thickness");
      if (const Value* d = item.find("density")) c.laminate.core_density = r.positive(*d, "core density");
    } else {
      r.only(item, {"angle", "thickness", "material", "core"}, "a ply");
      const Value* angle = item.find("angle");
      if (!angle) r.fail(item.line, "the ply needs an angle");
      ply.angle = r.number(*angle, "angle");
      ply.material = ply_material(item.find("material"), item.line);
      const Value* t = item.find("thickness");
      ply.thickness = t ? r.positive(*t, "thickness") : ply_thickness(ply.material, item.line);
    }
    c.laminate.plies.push_back(ply);
  }
}

mech::LoadCase read_load(const Reader& r, const Value& table, const Materials& materials, int number) {
  r.expect(table, Kind::table, "a load case", "a table");
  if (const Value* p = table.find("pressure"))
    r.fail(p->line, "a pressure is the plate's: give it in [plate] with the plate's a and b");
  r.only(table, {"name", "N", "M", "temperature", "cure_temperature", "moisture", "factor"},
         "a load case");
  mech::LoadCase load;
  load.name = "load case " + std::to_string(number);
  if (const Value* v = table.find("name")) load.name = r.string(*v, "name");
  if (const Value* v = table.find("factor")) load.factor = r.positive(*v, "factor");
  if (const Value* v = table.find("N")) load.N = r.vector3(*v, "N", "[Nx, Ny, Nxy]");
  if (const Value* v = table.find("M")) load.M = r.vector3(*v, "M", "[Mx, My, Mxy]");
  const Value* service = table.find("temperature");
  const Value* cure = table.find("cure_temperature");
  // One without the other would make a temperature change out of nothing.
  if (bool(service) != bool(cure))
    r.fail((service ? service : cure)->line, "temperature and cure_temperature go together: give both");
  if (service) {
    load.temperature = r.number(*service, "temperature");
    load.cure_temperature = r.number(*cure, "cure_temperature");
  }
  load.moisture.assign(materials.list.size(), 0.0);
  if (const Value* v = table.find("moisture")) {
    if (v->kind == Kind::table) {
      for (const auto& [name, value] : v->members) {
        const int k = materials.index(name);
        if (k < 0) r.fail(value.line, "moisture names no material of the case: '" + name + "'");
        load.moisture[k] = r.number(value, "moisture of " + name);
      }
    } else if (v->kind == Kind::number) {
      load.moisture.assign(materials.list.size(), r.number(*v, "moisture"));
    } else {
      r.fail(v->line, std::string("moisture must be a number (percent) or a table by material, got ") + kind_name(*v));
    }
  }
  return load;
}

// [plate]: a and b, the edges (SSSS, the one support there is), the series'
// terms and an optional uniform pressure.
mech::Plate read_plate(const Reader& r, const Value& table) {
  r.expect(table, Kind::table, "plate", "a table");
  r.only(table, {"a", "b", "edges", "pressure", "terms"}, "[plate]");
  mech::Plate p;
  for (auto [key, slot] : {std::pair{"a", &p.a}, {"b", &p.b}}) {
    const Value* v = table.find(key);
    if (!v) r.fail(table.line, std::string("the plate needs ") + key + " (its length along " +
                                   (*key == 'a' ? "x" : "y") + ")");
    *slot = r.positive(*v, key);
  }
  if (const Value* v = table.find("edges")) {
    const std::string& edges = r.string(*v, "edges");
    if (edges != "SSSS")
      r.fail(v->line, "edges must be \"SSSS\" (simply supported on all four edges), got \"" + edges + "\"");
  }
  if (const Value* v = table.find("terms")) {
    const double terms = r.number(*v, "terms");
    if (terms != std::floor(terms) || terms < 1 || terms > mech::kMaxPlateTerms)
      r.fail(v->line, "terms must be a whole number from 1 to " + std::to_string(mech::kMaxPlateTerms) +
                          ", got " + shortest(terms));
    p.terms = static_cast<int>(terms);
  }
  if (const Value* v = table.find("pressure")) p.pressure = r.number(*v, "pressure");
  return p;
}

// criteria = ["tsai_wu", "puck"]: the criteria that sign the case off, by
// their keys; at least one, each at most once.
mech::CriterionSet read_criteria(const Reader& r, const Value& v) {
  if (v.kind != Kind::array || v.items.empty())
    r.fail(v.line, "criteria must be an array of criterion names, such as [\"tsai_wu\", \"puck\"]");
  mech::CriterionSet set{};
  for (const Value& item : v.items) {
    const std::string& key = r.string(item, "a criterion");
    const std::optional<mech::Criterion> c = mech::criterion_named(key);
    if (!c) {
      std::string message = "unknown criterion '" + key + "' in criteria";
      std::string_view best;
      int best_distance = 4;
      std::string all;
      for (const mech::CriterionName& n : mech::kCriterionNames) {
        const int d = edit_distance(key, n.key);
        if (d < best_distance) best = n.key, best_distance = d;
        all += (all.empty() ? "" : ", ") + std::string(n.key);
      }
      if (!best.empty()) message += " (did you mean '" + std::string(best) + "'?)";
      r.fail(item.line, message + "; the criteria are " + all);
    }
    if (set[static_cast<int>(*c)]) r.fail(item.line, "criteria names " + key + " twice");
    set[static_cast<int>(*c)] = true;
  }
  return set;
}

// [failure]: last_ply = "total" | "mode", matrix_retention in [0, 1).
void read_failure(const Reader& r, const Value& table, Case& c) {
  r.expect(table, Kind::table, "failure", "a table");
  r.only(table, {"last_ply", "matrix_retention"}, "[failure]");
  if (const Value* v = table.find("last_ply")) {
    const std::string& how = r.string(*v, "last_ply");
    if (how == "total") c.last_ply = mech::Discount::total;
    else if (how == "mode") c.last_ply = mech::Discount::mode;
    else r.fail(v->line, "last_ply must be \"total\" or \"mode\", got \"" + how + "\"");
  }
  if (const Value* v = table.find("matrix_retention")) {
    const double x = r.number(*v, "matrix_retention");
    if (!(x >= 0 && x < 1))
      r.fail(v->line, "matrix_retention must lie in [0, 1), got " + shortest(x));
    c.matrix_retention = x;
  }
}

Case read_case(const Reader& r, const Value& root, MaterialLibrary& library) {
  if (const Value* p = root.find("pressure")) {
    r.fail(p->line, root.find("plate") ? "pressure belongs in [plate]"
                                       : "a pressure needs a plate: give it in [plate] with the plate's a and b");
  }
  r.only(root, {"units", "title", "id", "materials", "laminate", "load", "criteria", "failure", "plate"}, "the case");
  Case c;
  const Value* units = root.find("units");
  if (!units) r.fail(0, "the case needs units = \"SI\", \"N-mm\" or \"US\"");
  c.units = r.units(*units);
  if (const Value* title = root.find("title")) c.title = r.string(*title, "title");
  if (const Value* id = root.find("id")) {
    if (id->kind == Kind::string) {
      c.id = id->text;
    } else if (id->kind == Kind::number) {
      // Echoed as the number it is: a whole one without a fraction, as it was most likely written.
      const double x = r.number(*id, "id");
      c.id = std::abs(x) < 0x1p53 && x == std::trunc(x) ? std::to_string(static_cast<long long>(x)) : shortest(x);
      c.id_is_number = true;
    } else {
      r.fail(id->line, std::string("id must be a string or a number, got ") + kind_name(*id));
    }
  }

  Materials materials;
  if (const Value* table = root.find("materials")) {
    r.expect(*table, Kind::table, "materials", "a table");
    for (const auto& [name, value] : table->members) {
      MaterialDefaults defaults;
      materials.list.push_back(read_material(r, name, value, c.units, library, defaults));
      materials.defaults.push_back(defaults);
    }
  }
  const Value* laminate = root.find("laminate");
  if (!laminate) r.fail(0, "the case needs a [laminate]");
  read_laminate(r, *laminate, materials, c);
  c.laminate.materials = materials.list;
  double thickness = 0;
  for (const mech::Ply& ply : c.laminate.plies) thickness += ply.thickness;
  if (!std::isfinite(thickness)) {
    const Value* t = laminate->find("ply_thickness");
    r.fail(t ? t->line : laminate->line, "the laminate's thickness, the sum of its plies', is beyond double precision");
  }

  const Value* loads = root.find("load");
  if (!loads) r.fail(0, "the case needs a load case: a [[load]] table");
  if (loads->kind != Kind::array) r.fail(loads->line, "load must be an array of tables ([[load]])");
  if (loads->items.empty()) r.fail(loads->line, "the case needs a load case: load = [] holds none");
  // Every result is held until the case is written: bounded by load cases,
  // and by load cases times plies.
  if (loads->items.size() > kMostLoadCases)
    r.fail(loads->items[kMostLoadCases].line,
           "a case may have at most " + std::to_string(kMostLoadCases) + " load cases: give the rest a case of its own");
  const std::size_t plies = std::max<std::size_t>(c.laminate.plies.size(), 1);
  if (plies * loads->items.size() > kMostPlyResults) {
    const std::size_t most = kMostPlyResults / plies;
    r.fail(loads->items[most].line, "a case may have at most " + std::to_string(kMostPlyResults) +
                                        " plies times load cases (" + std::to_string(most) + " load cases of " +
                                        std::to_string(plies) + " plies): give the rest a case of its own");
  }
  for (const Value& item : loads->items)
    c.loads.push_back(read_load(r, item, materials, static_cast<int>(c.loads.size()) + 1));
  if (const Value* v = root.find("criteria")) c.criteria = read_criteria(r, *v);
  if (const Value* v = root.find("failure")) read_failure(r, *v, c);
  if (const Value* plate = root.find("plate")) c.plate = read_plate(r, *plate);
  return c;
}

bool ends_with(const std::string& text, std::string_view end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

// The ply stiffness [Q] is positive definite only while nu12 * nu21 =
// nu12^2 * E2 / E1 stays below 1: beyond it a ply would give energy back
// under load, and results would be nonsense rather than an error. The moduli
// come first, since the bound divides by E1.
std::optional<MaterialFault> material_fault(const mech::Material& m) {
  const std::string material = "material '" + m.name + "': ";
  for (auto [key, value] : {std::pair{"E1", m.E1}, {"E2", m.E2}, {"G12", m.G12}})
    if (!(value > 0)) return MaterialFault{key, material + key + " must be positive, got " + shortest(value)};
  const double product = m.nu12 * m.nu12 * (m.E2 / m.E1);
  if (product < 1) return std::nullopt;
  return MaterialFault{"nu12", material + "nu12 = " + shortest(m.nu12) + " is inadmissible: nu12^2 * E2/E1 = " +
                                   shortest(product) + " must be below 1, or the ply stiffness is not positive definite"};
}

Case read_case_toml(std::string_view text, const std::string& file) {
  return read_case_toml(text, file, MaterialLibrary::standard());
}

Case read_case_toml(std::string_view text, const std::string& file, MaterialLibrary& library) {
  const Reader r(file);
  return read_case(r, parse_toml(text, file), library);
}

Case read_case_json(std::string_view text, const std::string& file, int first_line) {
  return read_case_json(text, file, first_line, MaterialLibrary::standard());
}

Case read_case_json(std::string_view text, const std::string& file, int first_line,
                    MaterialLibrary& library) {
  const Reader r(file);
  return read_case(r, parse_json(text, file, first_line), library);
}

Case read_case_file(const std::string& path) {
  const std::string text = read_text_file(path);
  if (ends_with(path, ".json")) return read_case_json(text, path);
  return read_case_toml(text, path);
}

Case read_design_case_file(const std::string& path) {
  const std::string text = read_text_file(path);
  const Reader r(path, true);
  return read_case(r, ends_with(path, ".json") ? parse_json(text, path) : parse_toml(text, path),
                   MaterialLibrary::standard());
}

StrengthsFile read_strengths_file(const std::string& path) {
  const std::string text = read_text_file(path);
  const Reader r(path);
  const Value root = ends_with(path, ".json") ? parse_json(text, path) : parse_toml(text, path);
  r.only(root, {"units", "materials"}, "a strengths file");
  StrengthsFile out;
  out.file = path;
  if (const Value* units = root.find("units")) out.units = r.units(*units);
  const Value* materials = root.find("materials");
  if (!materials) r.fail(0, "a strengths file needs [materials.N] tables (N the material number)");
  r.expect(*materials, Kind::table, "materials", "a table");
  for (const auto& [key, table] : materials->members) {
    int number = 0;
    const auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), number);
    if (error != std::errc() || end != key.data() + key.size() || number < 1)
      r.fail(table.line, "[materials." + key + "]: a strengths file names materials by their number (1, 2, ...)");
    r.expect(table, Kind::table, "materials." + key, "a table");
    r.only(table, {"library", "Xt", "Xc", "Yt", "Yc", "S", "ST", "e1t", "e1c", "e2t", "e2c", "g12u", "F12_star",
                   "puck_p_plus", "puck_p_minus"},
           "[materials." + key + "]");
    StrengthsFile::Entry entry;
    entry.line = table.line;
    if (const Value* library = table.find("library")) {
      entry.library = r.string(*library, "library");
      MaterialLibrary& standard = MaterialLibrary::standard();
      if (!standard.find(entry.library, mech::UnitSystem::SI)) r.fail(library->line, standard.not_found(entry.library));
    }
    entry.input = r.strengths(table);
    if (entry.library.empty()) r.check_complete(entry.input, table.line, key);
    out.materials[number] = entry;
  }
  return out;
}

// A material file shares the case's checks of a typed material, so both
// refuse the same mistakes in the same words.
std::vector<LibraryMaterial> read_material_file(std::string_view text, const std::string& file) {
  const Reader r(file);
  const Value root = parse_toml(text, file);
  r.only(root, {"materials"}, "a material file");
  const Value* materials = root.find("materials");
  if (!materials) r.fail(0, "a material file holds [materials.\"NAME\"] tables, and this one none");
  r.expect(*materials, Kind::table, "materials", "a table of [materials.\"NAME\"] tables");
  // In file order, so the first mistake reported is the first in the file.
  std::vector<const Member*> tables;
  for (const Member& member : materials->members) tables.push_back(&member);
  std::stable_sort(tables.begin(), tables.end(),
                   [](const Member* a, const Member* b) { return a->value.line < b->value.line; });
  std::vector<LibraryMaterial> out;
  for (const Member* member : tables) {
    const std::string& name = member->key;
    const Value& table = member->value;
    r.expect(table, Kind::table, "materials." + name, "a table");
    r.only(table, typed_keys_and({"units", "ply_thickness", "source"}), "[materials.\"" + name + "\"]");
    LibraryMaterial entry;
    entry.name = name;
    entry.file = file;
    entry.line = table.line;
    const Value* units = table.find("units");
    if (!units) r.fail(table.line, "material '" + name + "' needs units = \"SI\", \"N-mm\" or \"US\"");
    entry.units = entry.file_units = r.units(*units);
    if (gives_constituents(table)) {
      entry.material = read_constituents(r, name, table);
    } else {
      for (const char* key : {"E1", "E2", "G12", "nu12"})
        if (!table.find(key)) r.fail(table.line, "material '" + name + "' needs " + key);
    }
    entry.material.name = name;
    read_typed_keys(r, table, entry.material, entry.strengths);
    r.check_complete(entry.strengths, table.line, name);
    if (const Value* t = table.find("ply_thickness")) entry.ply_thickness = r.positive(*t, "ply_thickness");
    if (const Value* v = table.find("source")) entry.material.source = r.string(*v, "source");
    out.push_back(std::move(entry));
  }
  return out;
}

}  // namespace torvisk::cases
