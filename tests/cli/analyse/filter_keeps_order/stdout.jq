# Four results for four non-blank lines, in order; the bad lines as
# {"line", "column", "error"} (the column of the file, counted by hand); values
# worked by hand:
#  a: one 0-degree ply, 1000 lbf/in over 0.01 in: sigma x = 1e5 psi everywhere.
#  b: [0/90]s T300/5208, Nx = 1e5 N/m: Gxy = G12; the 90-degree plies' sigma2
#     = 21.374 MPa reaches Yt = 40 MPa at a load factor of 1.8714.
def near(x; y): ((x - y) | fabs) <= 1e-4 * (y | fabs);
length == 4
and .[0].title == "a"
and near(.[0].load_cases[0].plies[0].faces.top.stress_xy.total[0]; 1e5)
and near(.[0].load_cases[0].plies[0].faces.bottom.stress_12.total[0]; 1e5)
and .[1] == {"line": 2, "column": 43, "error": "layup \"[0/x]\": expected a number"}
and .[2].title == "b"
and near(.[2].constants.Gxy; 7.17e9)
and near(.[2].load_cases[0].first_ply_failure.max_stress.LF; 1.8714)
and .[2].load_cases[0].first_ply_failure.max_stress.ply == 2
and .[3].line == 5 and .[3].column == 29
and (.[3].error | startswith("invalid JSON: "))
