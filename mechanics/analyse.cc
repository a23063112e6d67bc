// One load case from the laminate to every face of every ply, in the order of
// the theory: stiffness, compliance, constants, environmental resultants,
// mid-plane state, ply faces; then, when strengths are known, failure.
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include "mechanics/failure.h"
#include "mechanics/laminate.h"

namespace torvisk::mech {

namespace {

// Bit for bit, so that a -0 cleaned to +0 counts as a change.
bool same_bits(const Midplane& a, const Midplane& b) {
  return std::memcmp(a.strain.data(), b.strain.data(), sizeof(double) * 3) == 0 &&
         std::memcmp(a.curvature.data(), b.curvature.data(), sizeof(double) * 3) == 0;
}

}  // namespace

Response analyse(const Laminate& laminate, const LoadCase& load, const Options& options) {
  Response r;
  analyse(laminate, load, options, r);
  return r;
}

// Every member of r is assigned (or reset) here, so a Response kept from an
// earlier case gives only its buffers: its plies are overwritten, not zeroed
// first and then overwritten.
void analyse(const Laminate& laminate, const LoadCase& load, const Options& options,
             Response& r) {
  r.z = ply_faces(laminate);
  r.thickness = r.z.front() - r.z.back();
  const std::vector<PlySection> plies = ply_sections(laminate, load, r.z);

  // Each step's result is the response's part of that name, assigned whole.
  Stiffness& s = r;
  Compliance& c = r;
  Resultants& env = r;
  s = stiffness(plies);
  c = compliance(s, r.thickness);
  r.constants = engineering_constants(s, c, r.thickness);
  env = environmental_resultants(plies);

  const Midplane mechanical = midplane(c, load.N, load.M);
  const Midplane environmental =
      midplane(c, env.N_thermal + env.N_moisture, env.M_thermal + env.M_moisture);
  r.strain_mechanical = mechanical.strain;
  r.strain_environmental = environmental.strain;
  r.strain_total = mechanical.strain + environmental.strain;
  r.curvature_mechanical = mechanical.curvature;
  r.curvature_environmental = environmental.curvature;
  r.curvature_total = mechanical.curvature + environmental.curvature;

  r.plies.resize(plies.size());
  for (std::size_t k = 0; k < plies.size(); ++k) {
    const PlySection& p = plies[k];
    const double z_faces[3] = {p.z_top, (p.z_top + p.z_bottom) / 2.0, p.z_bottom};
    for (int f = 0; f < 3; ++f) {
      FaceState& face = r.plies[k].faces[f];
      fill_face_state(face, p, z_faces[f], mechanical, environmental);
      face.failure.reset();
    }
  }

  r.first_ply = {};
  r.last_ply.reset();
  r.discount = Discount::total;
  r.has_failure = true;
  for (std::size_t k = 0; k < plies.size(); ++k)
    if (plies[k].carries && !laminate.materials[laminate.plies[k].material].strengths)
      r.has_failure = false;
  if (!r.has_failure) return;

  // The failure analysis sees the mid-plane state without its round-off, so
  // a face on the mid-plane of a symmetric laminate under moments alone has
  // no load factor rather than one of 1e16.
  // A fixed part of the load (an envelope's) joins the residual state there.
  const bool held = !load.N_fixed.isZero(0) || !load.M_fixed.isZero(0);
  const Midplane mechanical_state = without_roundoff(mechanical, r.thickness);
  const Midplane environmental_state = without_roundoff(
      held ? midplane(c, env.N_thermal + env.N_moisture + load.N_fixed,
                      env.M_thermal + env.M_moisture + load.M_fixed)
           : environmental,
      r.thickness);
  // Where no component was round-off the faces already hold their loads.
  const bool cleaned = held || !same_bits(mechanical, mechanical_state) ||
                       !same_bits(environmental, environmental_state);
  // Each material's criteria worked out once, however many plies share it.
  const std::vector<std::optional<CriterionForms>> forms = material_forms(laminate);
  for (std::size_t k = 0; k < plies.size(); ++k) {
    const PlySection& p = plies[k];
    if (!p.carries) continue;
    const CriterionForms& ply_forms = *forms[laminate.plies[k].material];
    // Failure is judged at the top and bottom faces: within a ply the stresses
    // are linear in z, and first- and last-ply failure look only there.
    for (Face f : {Face::top, Face::bottom}) {
      FaceState& face = r.plies[k].faces[static_cast<int>(f)];
      face.failure = evaluate(cleaned ? face_load(p, face.z, mechanical_state, environmental_state)
                                      : face_load(face),
                              ply_forms);
    }
  }
  r.first_ply = first_ply_failures(r.plies);
  if (options.last_ply) {
    r.last_ply = last_ply_failures(laminate, load, plies, forms, options, &r.plies);
    r.discount = options.discount;
  }
}

// The tables' views are of string literals, so their data end in a NUL.
const char* name(Criterion c) { return kCriterionNames[static_cast<int>(c)].key.data(); }
const char* title(Criterion c) { return kCriterionNames[static_cast<int>(c)].title.data(); }

std::optional<Criterion> criterion_named(std::string_view key) {
  for (const CriterionName& n : kCriterionNames)
    if (n.key == key) return n.criterion;
  return std::nullopt;
}

std::optional<Face> face_named(std::string_view name) {
  for (Face f : kFaces)
    if (kFaceNames[static_cast<int>(f)] == name) return f;
  return std::nullopt;
}

const char* name(Mode m) {
  switch (m) {
    case Mode::fibre_tension: return "fibre tension";
    case Mode::fibre_compression: return "fibre compression";
    case Mode::matrix_tension: return "matrix tension";
    case Mode::matrix_compression: return "matrix compression";
    case Mode::shear: return "shear";
  }
  return "?";
}

const char* name(IffMode m) {
  switch (m) {
    case IffMode::A: return "A";
    case IffMode::B: return "B";
    case IffMode::C: return "C";
  }
  return "?";
}

const char* name(Face f) { return kFaceNames[static_cast<int>(f)].data(); }

}  // namespace torvisk::mech
