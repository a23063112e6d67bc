#include "cases/case_writer.h"

#include <charconv>

#include "cases/units.h"
#include "mechanics/utf8.h"

namespace torvisk::cases {

namespace {

std::string number(double x) {
  char buffer[32];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, x).ptr;
  return std::string(buffer, end);
}

// A TOML basic string: UTF-8 (a stray byte becomes U+FFFD), the quote and the
// backslash escaped, every control character TOML refuses raw (U+0000 to
// U+001F and U+007F) written as \uXXXX.
std::string quoted(const std::string& raw) {
  const std::string text = utf8::well_formed(raw);
  std::string out = "\"";
  for (char ch : text) {
    if (ch == '"' || ch == '\\') out += '\\';
    if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F) {
      const char* hex = "0123456789ABCDEF";
      out += "\\u00";
      out += hex[(ch >> 4) & 0xF];
      out += hex[ch & 0xF];
      continue;
    }
    out += ch;
  }
  return out + "\"";
}

// A bare key where TOML allows one, else a quoted one.
std::string key(const std::string& name) {
  bool bare = !name.empty();
  for (char ch : name)
    bare = bare && ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') ||
                    ch == '_' || ch == '-');
  return bare ? name : quoted(name);
}

std::string vector3(const mech::Vec3& v) {
  return "[" + number(v[0]) + ", " + number(v[1]) + ", " + number(v[2]) + "]";
}

// The shorthand of a laminate whose plies share material and thickness.
bool uniform(const mech::Laminate& laminate, int* material, double* thickness) {
  *material = -1;
  for (const mech::Ply& ply : laminate.plies) {
    if (ply.core) continue;
    if (*material < 0) {
      *material = ply.material;
      *thickness = ply.thickness;
    } else if (ply.material != *material || ply.thickness != *thickness) {
      return false;
    }
  }
  return *material >= 0;
}

// A comment's text: TOML allows no control character but the tab in a comment,
// and a line end would end it. Each becomes U+FFFD.
std::string comment_text(const std::string& raw) {
  std::string out;
  for (char ch : utf8::well_formed(raw)) {
    if ((static_cast<unsigned char>(ch) < 0x20 && ch != '\t') || ch == 0x7F) {
      out += "\xEF\xBF\xBD";
    } else {
      out += ch;
    }
  }
  return out;
}

}  // namespace

void write_case_toml(std::ostream& out, const Case& c, const std::string& comment) {
  if (!comment.empty()) out << "# " << comment_text(comment) << "\n";
  out << "units = \"" << unit_system_name(c.units) << "\"\n";
  if (!c.title.empty()) out << "title = " << quoted(c.title) << "\n";

  for (const mech::Material& m : c.laminate.materials) {
    out << "\n[materials." << key(m.name) << "]\n";
    out << "E1 = " << number(m.E1) << "\nE2 = " << number(m.E2) << "\nG12 = " << number(m.G12)
        << "\nnu12 = " << number(m.nu12) << "\nalpha1 = " << number(m.alpha1)
        << "\nalpha2 = " << number(m.alpha2) << "\nbeta1 = " << number(m.beta1)
        << "\nbeta2 = " << number(m.beta2) << "\n";
    if (const auto& s = m.strengths) {
      out << "Xt = " << number(s->Xt) << "\nXc = " << number(s->Xc) << "\nYt = " << number(s->Yt)
          << "\nYc = " << number(s->Yc) << "\nS = " << number(s->S) << "\nST = " << number(s->ST)
          << "\ne1t = " << number(s->e1t) << "\ne1c = " << number(s->e1c)
          << "\ne2t = " << number(s->e2t) << "\ne2c = " << number(s->e2c)
          << "\ng12u = " << number(s->g12u) << "\nF12_star = " << number(s->F12_star)
          << "\npuck_p_plus = " << number(s->puck_p_plus)
          << "\npuck_p_minus = " << number(s->puck_p_minus) << "\n";
    }
  }

  out << "\n[laminate]\n";
  int material = -1;
  double thickness = 0;
  if (uniform(c.laminate, &material, &thickness)) {
    std::string layup = "[";
    const mech::Ply* core = nullptr;
    for (const mech::Ply& ply : c.laminate.plies) {
      if (layup.size() > 1) layup += "/";
      if (ply.core) {
        layup += "C";
        core = &ply;
      } else {
        layup += number(ply.angle);
      }
    }
    out << "layup = " << quoted(layup + "]") << "\n";
    out << "ply_thickness = " << number(thickness) << "\n";
    out << "material = " << quoted(c.laminate.materials[material].name) << "\n";
    if (core) out << "core = { thickness = " << number(core->thickness) << " }\n";
  } else {
    for (const mech::Ply& ply : c.laminate.plies) {
      out << "\n[[laminate.ply]]\n";
      if (ply.core) {
        out << "core = true\nthickness = " << number(ply.thickness) << "\n";
      } else {
        out << "angle = " << number(ply.angle) << "\nthickness = " << number(ply.thickness)
            << "\nmaterial = " << quoted(c.laminate.materials[ply.material].name) << "\n";
      }
    }
  }

  for (const mech::LoadCase& load : c.loads) {
    out << "\n[[load]]\n";
    out << "name = " << quoted(load.name) << "\n";
    out << "N = " << vector3(load.N) << "\nM = " << vector3(load.M) << "\n";
    out << "temperature = " << number(load.temperature)
        << "\ncure_temperature = " << number(load.cure_temperature) << "\n";
    out << "moisture = {";
    for (std::size_t k = 0; k < c.laminate.materials.size(); ++k) {
      out << (k ? ", " : " ") << key(c.laminate.materials[k].name) << " = "
          << number(k < load.moisture.size() ? load.moisture[k] : 0.0);
    }
    out << " }\n";
  }
}

}  // namespace torvisk::cases
