# By hand (Q11 = 181.81e9, Q22 = 10.346e9, Q12 = 2.8969e9 Pa): under +Nx the
# 90-degree plies crack, and the 0-degree plies alone fail at Xt * 0.5 mm =
# 7.5e5 N/m, the last step. Under -Nx the 0-degree plies fail first, at
# sigma1 = -1.8931 Nx / h = -Xc, Nx = 7.9234e5 N/m; the 90-degree plies left
# fail at Yc * 0.5 mm = 1.23e5, so the LPF is the largest step, the first.
# Ny and -Ny mirror them with plies 2 and 3.
def near(x; y; r): ((x - y) | fabs) <= r * (y | fabs);
.[0] as $e
| $e.last_ply == "total" and ($e.envelopes | keys) == ["max_stress"]
| $e.envelopes.max_stress as $c
| near($c[0].lambda; 7.5e5; 1e-12) and $c[0].ply == 1 and $c[0].mode == "fibre tension"
and near($c[1].lambda; 7.5e5; 1e-12) and $c[1].ply == 2 and $c[1].mode == "fibre tension"
and near($c[2].lambda; 7.9234e5; 1e-4) and $c[2].ply == 1 and $c[2].mode == "fibre compression"
and near($c[3].lambda; 7.9234e5; 1e-4) and $c[3].ply == 2 and $c[3].mode == "fibre compression"
