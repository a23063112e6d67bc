# --summary: the constants and the first-ply load factors only. [0/90]s
# T300/5208 under Nx = 1e5 N/m, by hand: Ex = Ey = 95.991 GPa,
# nuxy = Q12 / ((Q11 + Q22) / 2) = 0.030152, max-stress LF = 1.8714.
def near(x; y): ((x - y) | fabs) <= 1e-4 * (y | fabs);
length == 1
and (.[0] | has("constants") and (has("laminate") | not))
and near(.[0].constants.Ex; 95.991e9) and near(.[0].constants.Ey; 95.991e9)
and near(.[0].constants.nuxy; 0.030152)
and (.[0].load_cases[0] | has("plies") | not)
and near(.[0].load_cases[0].first_ply_failure.max_stress.LF; 1.8714)
