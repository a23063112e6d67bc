# Signed off by max stress and Tsai-Wu; --factor 5 overrides the case's 1.5.
# First-ply LF by hand: max stress Yt/sigma2 = 4, Tsai-Wu 4.1332 (the root of
# 0.0078868 l^2 + 0.20935 l = 1); Tsai-Hill's 3.878 and Hoffman's 3.800 are
# smaller but do not sign. Critical: 4/5 - 1 = -0.2, the first face of the tie.
.[0].critical as $c
| ($c.MS - (-0.2) | fabs) < 1e-12 and $c.criterion == "max_stress" and $c.load_case == "biaxial"
  and $c.ply == 1 and $c.face == "top" and $c.mode == "matrix tension"
  and (.[0].load_cases[0].first_ply_failure.tsai_hill.MS - (3.8778336716474064 / 5 - 1) | fabs) < 1e-12
