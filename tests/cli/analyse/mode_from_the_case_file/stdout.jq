# [failure] last_ply = "mode" asks for the mode discount without --last-ply:
# the plies are degraded at 4 (Yt / sigma2) and removed at 15 (Xt / sigma1).
.[0].load_cases[0].last_ply_failure.max_stress as $m
| $m.steps[0].degraded == [1, 2, 3, 4, 5, 6, 7, 8] and $m.steps[1].removed == [1, 2, 3, 4, 5, 6, 7, 8]
  and (($m.LPF - 15) | fabs) < 1e-12
