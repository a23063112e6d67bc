# --summary --format csv: a row per load case, the constants, the first-ply
# load factors and their margins (MS = LF / 1 - 1 = 1). One 0-degree ply: Ex = E1 = 1e7 psi, Ey = E2 = 1e6 psi,
# nuyx = nu12 E2 / E1 = 0.025; under N = 1000 lbf/in sigma1 = 1e5 psi = Xt / 2,
# so every criterion fails at 2 (Tsai-Wu and Hoffman: 2 l^2 - l - 6 = 0, l = 2;
# Hashin and Puck: fibre tension sigma1 / Xt). The cooled
# case has no mechanical load: no factor.
def near(x; y): ((x - y) | fabs) <= 1e-12 * (y | fabs);
(split("\n") | map(select(length > 0) | split(","))) as $rows
| $rows[0] == ["title", "load_case", "Ex [psi]", "Ey [psi]", "Gxy [psi]", "nuxy", "nuyx",
               "Efx [psi]", "Efy [psi]", "Gfxy [psi]", "nufxy", "nufyx", "apparent",
               "max_stress.LF", "max_stress.MS", "max_strain.LF", "max_strain.MS",
               "tsai_hill.LF", "tsai_hill.MS", "tsai_wu.LF", "tsai_wu.MS", "hoffman.LF", "hoffman.MS",
               "hashin.LF", "hashin.MS", "puck.LF", "puck.MS"]
and ($rows | length) == 3
and $rows[1][0:2] == ["one strong ply", "tension"] and $rows[2][0:2] == ["one strong ply", "cooled"]
and ([$rows[1][2:7][] | tonumber] as $c | near($c[0]; 1e7) and near($c[1]; 1e6) and near($c[2]; 5e5)
     and near($c[3]; 0.25) and near($c[4]; 0.025))
and $rows[1][12] == "false"
and ([range(13; 27; 2)] | all(. as $k | ($rows[1][$k] | near(tonumber; 2)) and ($rows[1][$k + 1] | near(tonumber; 1))))
and $rows[2][13:27] == ["", "", "", "", "", "", "", "", "", "", "", "", "", ""]
