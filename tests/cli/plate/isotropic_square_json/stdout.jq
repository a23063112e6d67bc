# An aluminium square (0.6 m, 2 mm, E = 70 GPa, nu = 0.3, 2700 kg/m³) made as
# a laminate: D = E h³ / (12 (1 - nu²)) = 51.282 N*m.
#   buckling k = 4 (Timoshenko & Gere 1961, §9.2): lambda = 4 pi² D / (b² 1000) = 5.6237;
#   f11 = pi / a² sqrt(D / (rho h)) = 26.893 Hz, f12 = f21 = 2.5 f11 (Leissa 1969);
#   w = -0.00406 q a⁴ / D = -1.0266e-3 m at the centre, Mx = My = -0.0479 q a²
#   (Timoshenko & Woinowsky-Krieger 1959, Table 8; 12 terms: 0.0040623, 0.047840);
#   the top face sigma = 6 Mx / h² = -2.583 MPa.
def near(x; y; r): ((x - y) | fabs) <= r * (y | fabs);
.[0].plate as $p
| length == 1
and $p.a == 0.6 and $p.b == 0.6 and $p.edges == "SSSS" and $p.terms == 12
and $p.reduced_stiffness == false
and near($p.mass_per_area; 5.4; 1e-12)
and $p.buckling[0].load_case == "compression"
and near($p.buckling[0].lambda; 5.623706211446928; 1e-9)
and $p.buckling[0].m == 1 and $p.buckling[0].n == 1
and $p.buckling[1] == {"load_case": "tension", "lambda": null, "m": null, "n": null}
and ($p.frequencies | length) == 10
and near($p.frequencies[0].hz; 26.892624404413528; 1e-9)
and ($p.frequencies[1:3] | map([.m, .n])) == [[1, 2], [2, 1]]
and near($p.frequencies[1].hz; 67.23156101103382; 1e-9)
and $p.bending.pressure == 100
and near($p.bending.w_max; -1.0266e-3; 1e-4)
and near($p.bending.x; 0.3; 1e-3) and near($p.bending.y; 0.3; 1e-3)
and near($p.bending.M[0]; -1.7244; 2e-3) and near($p.bending.M[1]; -1.7244; 2e-3)
and ($p.bending.plies | length) == 8
and near($p.bending.plies[0].faces.top.stress_xy.total[0]; -2.583e6; 1e-3)
and ($p.bending | has("first_ply_failure") | not)
