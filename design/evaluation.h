// What the stacking-sequence search asks of one sequence: its critical margin
// over the load cases, found as the mechanics finds it but without building a
// Laminate and a Response for every sequence.
//
// The ply sections of each angle (Q, Qbar, rotations, free strains, the
// stresses of restrained expansion) are worked out once per load case; a
// sequence then only sums [A], [B], [D] over its plies in the order of
// mech::stiffness and loads the faces as mech::analyse loads them, so its
// margin is mech::analyse's to the last bit. A symmetric sequence under
// in-plane forces alone has no curvature, and every ply of one angle the same
// state: its margin depends only on how many plies of each angle it holds,
// and margin_of_counts() gives it from [A] summed by angle.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "mechanics/failure.h"
#include "mechanics/laminate.h"
#include "mechanics/margins.h"
#include "mechanics/plate.h"
#include "mechanics/mechanics.h"

namespace torvisk::design {

/// One design problem: a material, a ply thickness, an angle set and the load
/// cases every design must meet, judged by the sign-off criteria.
struct Problem {
  mech::Material material;            // with strengths
  double ply_thickness = 0;
  std::vector<double> angles;         // the angle set, degrees, in the user's order
  std::vector<mech::LoadCase> loads;  // moisture indexed by material 0, the only one
  mech::CriterionSet criteria = mech::kEveryCriterion;  // the criteria that sign a design off
  /// With a plate: the buckling factor of a laminate under a load case's N,
  /// none when no positive factor buckles it; when the factor falls short of
  /// `needed`, any value short of it will do. Empty without a plate.
  std::function<std::optional<double>(const mech::Laminate&, const mech::LoadCase&, double needed)>
      buckling;
};

/// The buckling factor of a simply supported plate (mech::plate_buckling)
/// as Problem::buckling asks for it. Where Nxy = 0 the single sine term of
/// the uncoupled closed form (D16 = D26 = 0) comes first: that term is one of
/// the series' own and D16, D26 add nothing to its energy, so the series'
/// factor is at most the term's, and a term short of `needed` settles it
/// without the series' eigenvalue problem.
std::function<std::optional<double>(const mech::Laminate&, const mech::LoadCase&, double)>
plate_buckling_of(const mech::Plate& plate);

/// A laminate's buckling over the load cases: whether every load case's
/// factor reaches its factor of safety (none passes), and the smallest.
struct BucklingCheck {
  bool passes = true;
  std::optional<double> smallest;
};
/// `exact`: the smallest factor itself; otherwise the check may stop at the
/// first load case that buckles below its factor of safety.
BucklingCheck check_buckling(const Problem& problem, const mech::Laminate& laminate, bool exact = true);

/// The factor of safety of a load case (ultimate over limit).
double safety_factor(const mech::LoadCase& load);

/// The laminate a sequence makes: one ply per entry, from the top.
mech::Laminate laminate_of(const Problem& problem, const std::vector<int>& stack);

/// The critical margin of a laminate over the problem's load cases, with where
/// it falls (mech::critical_margin of each load case's analysis): for the
/// designs the search reports and for a baseline. Throws mech::SingularLaminate.
std::optional<mech::CriticalMargin> critical_margin(const Problem& problem,
                                                    const mech::Laminate& laminate);

class Evaluator {
 public:
  /// Throws std::invalid_argument when the material has no strengths.
  explicit Evaluator(const Problem& problem);

  /// The critical margin of a sequence: the smallest LF / factor - 1 over the
  /// load cases, the sign-off criteria and the top and bottom face of every
  /// ply; +infinity when no load case has a margin. Throws mech::SingularLaminate.
  double margin(const std::vector<int>& stack) const;

  /// When the search needs a sequence's margin only if it exceeds `value`
  /// (or, `strict`, only if it reaches it): a margin at or below that says
  /// nothing more.
  struct Cutoff {
    double value = 0;
    bool strict = false;  // stop below the value, not at it
  };
  /// The face that set the last margin, looked at first next time: where a
  /// sequence fails, its neighbour in the walk usually fails too.
  struct Hint {
    std::size_t load = 0, face = 0;  // face 2k the top of ply k + 1, 2k + 1 its bottom
  };
  /// The margin as above; with a cutoff, once some face shows the margin is
  /// past it, that face's margin (the true one is no larger) without the rest.
  double margin(const std::vector<int>& stack, const Cutoff* cutoff, Hint& hint) const;

  /// True when every load case has M = 0, so that a symmetric sequence's
  /// margin follows from its counts of each angle.
  bool in_plane() const { return in_plane_; }

  /// The margin of a symmetric sequence under in-plane forces from its plies
  /// of each angle (counts[a] over the whole laminate).
  double margin_of_counts(const int* counts) const;

 private:
  const Problem& problem_;
  std::vector<mech::Criterion> criteria_;
  std::vector<double> factors_;
  std::vector<std::vector<mech::PlySection>> sections_;  // [load case][angle]
  std::vector<std::vector<double>> faces_;               // [ply count] the faces' z
  mech::CriterionForms forms_;
  bool in_plane_ = true;

  // The smallest LF of the sign-off criteria at a face; infinity when none.
  double least_factor(const mech::FaceLoad& load) const;
};

}  // namespace torvisk::design
