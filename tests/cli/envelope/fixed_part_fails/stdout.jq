# The fixed shear alone fails the ply: every ray of every criterion ends at
# the origin, lambda 0.
.[0] as $e
| $e.load_case == "sheared" and $e.fixed.N == [0, 0, 100000]
and ([$e.envelopes[][] | .lambda == 0 and .x == 0 and .y == 0 and .ply == 1] | all)
and ($e.envelopes.max_stress | all(.mode == "shear"))
