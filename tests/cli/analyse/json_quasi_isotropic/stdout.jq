# Invariants of a quasi-isotropic symmetric laminate, and the cool-down's
# transverse stress in ply 1: about +33 MPa (against Yt = 40 MPa), all of it
# residual, nothing mechanical.
def near(x; y; r): ((x - y) | fabs) <= r * (y | fabs);
def zero(m; scale): [m[][] | fabs] | max <= 1e-12 * scale;
.[0] as $r
| ($r.stiffness.A[0][0]) as $a11
| length == 1
and $r.laminate.symmetric == true
and ($r.laminate.plies | length) == 8
and near($r.laminate.thickness; 1e-3; 1e-12)
and zero($r.stiffness.B; $a11 * 1e-3)
and near($r.constants.Ey; $r.constants.Ex; 1e-9)
and near($r.constants.Gxy; $r.constants.Ex / (2 * (1 + $r.constants.nuxy)); 1e-9)
and $r.constants.apparent == false
and ($r.load_cases[0].plies[0].faces.top.stress_12.total[1] | . > 32.5e6 and . < 33.5e6)
and ($r.load_cases[0].plies[0].faces.top.stress_12.mechanical | map(fabs) | max) == 0
