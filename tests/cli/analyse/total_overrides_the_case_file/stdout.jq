# --last-ply=total overrides the case's mode discount: every ply goes at 4, in one step.
.[0].load_cases[0].last_ply_failure.max_stress as $m
| ($m.steps | length) == 1 and ($m.steps[0] | has("degraded") | not) and $m.LPF == 4
  and $m.steps[0].plies == [1, 2, 3, 4, 5, 6, 7, 8]
