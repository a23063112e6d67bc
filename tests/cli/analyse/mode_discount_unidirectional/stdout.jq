# [0]8 of T300/5208, h = 1 mm, under N = (1e5, 1e4) N/m: sigma1 = 1e8 and
# sigma2 = 1e7 Pa per unit load factor in every ply, whatever their stiffness.
# Step 1: the matrix fails (max stress Yt/sigma2 = 40e6/1e7 = 4) and, retention
# 0.5, every ply is degraded; step 2: the fibres, Xt/sigma1 = 1.5e9/1e8 = 15,
# and every ply is removed. Max strain by hand: step 1 e2t / eps2 with
# eps2 = (sigma2 - nu21 sigma1)/E2 gives 4.75815; step 2 e1t / eps1 with the
# degraded nu12 = 0.14, eps1 = (sigma1 - 0.14 sigma2)/E1, gives 15.21298.
# MS = LPF / 1.5 - 1.
def near(a; b): ((a - b) | fabs) <= 1e-9 * (b | fabs) + 1e-12;
.[0].load_cases[0].last_ply_failure as $l
| [range(1; 9)] as $all
| ($l | to_entries | all(.value.steps | length == 2))
  and ($l | to_entries | all(.value.steps[0].degraded == $all and .value.steps[0].removed == []
                             and .value.steps[1].degraded == [] and .value.steps[1].removed == $all
                             and .value.steps[0].modes[0] == "matrix tension"
                             and .value.steps[1].modes[0] == "fibre tension"))
  and near($l.max_stress.steps[0].LF; 4) and near($l.max_stress.LPF; 15)
  and near($l.max_stress.MS; 9)
  and near($l.max_strain.steps[0].LF; 4.758149316508938)
  and near($l.max_strain.LPF; 15.212981744421908)
  and near($l.puck.steps[0].LF; 4) and near($l.puck.LPF; 15)
  and near($l.tsai_wu.LPF; 15) and near($l.hashin.LPF; 15)
