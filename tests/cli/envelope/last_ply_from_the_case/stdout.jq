# [failure] last_ply = "mode" asks for last-ply envelopes without the option,
# as it does of analyse: the values of last_ply_by_mode.
def near(x; y; r): ((x - y) | fabs) <= r * (y | fabs);
.[0] as $e
| $e.last_ply == "mode" and near($e.envelopes.max_stress[0].lambda; 7.5e5; 1e-12)
