# The aluminium square of isotropic_square_json in N-mm (MPa, mm, N/mm, t/mm³):
# t/mm³ with N and mm is a consistent mass, so the same plate gives the same
# buckling factor 5.6237 (k = 4), the same f11 = pi / a² sqrt(D / (rho h)) =
# 26.893 Hz, 5.4e-9 t/mm² and w = -0.00406 q a⁴ / D = -1.0266 mm.
def near(x; y; r): ((x - y) | fabs) <= r * (y | fabs);
.[0] as $r | $r.plate as $p
| $r.units.system == "N-mm" and $r.units.density == "t/mm^3"
and near($p.mass_per_area; 5.4e-9; 1e-12)
and near($p.buckling[0].lambda; 5.623706211446928; 1e-9)
and near($p.frequencies[0].hz; 26.892624404413528; 1e-9)
and near($p.bending.w_max; -1.0266; 1e-4)
and near($p.bending.x; 300; 1e-3)
