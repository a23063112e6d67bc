# The cross-ply of last_ply_cross_ply by mode (matrix_retention 0). Under +Nx
# the cracked 90-degree plies keep only E1, along y: the 0-degree plies alone
# carry Nx and fail at Xt * 0.5 mm = 7.5e5 N/m. Under -Nx the 0-degree plies
# fail first in fibre compression, at 7.9234e5 (removed); the 90-degree plies
# then crack at Yc * 0.5 mm and, degraded, carry nothing along x. The same
# LPF as the total discount's, here by hand.
def near(x; y; r): ((x - y) | fabs) <= r * (y | fabs);
.[0] as $e
| $e.last_ply == "mode"
| $e.envelopes.max_stress as $c
| near($c[0].lambda; 7.5e5; 1e-12) and $c[0].ply == 1 and $c[0].mode == "fibre tension"
and near($c[2].lambda; 7.9234e5; 1e-4) and $c[2].ply == 1 and $c[2].mode == "fibre compression"
