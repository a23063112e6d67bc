# --summary --format json on a case file is the JSON summary, as in the filter: one 0-degree
# ply alone has Ex = E1 = 1e7 psi and Ey = E2 = 1e6 psi; no strengths, no
# failure section.
def near(x; y): ((x - y) | fabs) <= 1e-12 * (y | fabs);
length == 1
and (.[0] | has("constants") and (has("laminate") | not))
and near(.[0].constants.Ex; 1e7) and near(.[0].constants.Ey; 1e6)
and (.[0].load_cases[0] | (has("plies") | not) and (has("first_ply_failure") | not))
