# Every criterion meets the unidirectional ply's uniaxial strengths on the
# axes: Xt h = 1.5e6 (phi 0), Yt h = 4e4 (90), Xc h = 1.5e6 (180), Yc h = 2.46e5
# (270) N/m, each in its own mode; the fixed part is the load case's Nxy (0).
def near(x; y): ((x - y) | fabs) <= 1e-9 * (y | fabs);
.[0] as $e
| $e.plane == ["Nx", "Ny"] and $e.rays == 4 and $e.last_ply == null
and $e.load_case == "at rest" and $e.fixed == {"N": [0, 0, 0], "M": [0, 0, 0]}
and ($e.envelopes | length) >= 5
and ([$e.envelopes[] | map(.phi)] | all(. == [0, 90, 180, 270]))
and ([$e.envelopes[] | map(.lambda)] | all(near(.[0]; 1.5e6) and near(.[1]; 4e4)
                                        and near(.[2]; 1.5e6) and near(.[3]; 2.46e5)))
and ([$e.envelopes[] | map(.mode)] | all(. == ["fibre tension", "matrix tension",
                                               "fibre compression", "matrix compression"]))
and ([$e.envelopes[] | .[1] | [.x, .y]] | all(.[0] == 0 and near(.[1]; 4e4)))
and ([$e.envelopes[] | .[] | .ply] | all(. == 1))
