# First-ply failure under -Nx/h by maximum stress, by hand: the 90° family
# fails across its fibres at Yc = 246 MPa, the 0° family along them at
# Xc = 1500 MPa, [±45] in shear at 2S = 136 MPa (each ply's tau12 is sigma_x/2,
# its sigma_y zero by the pair's symmetry).
def near(x; y; r): ((x - y) | fabs) <= r * (y | fabs);
split("\n") | map(select(. != "")) | .[1:] | map(split(",")) as $rows
| def at(a; b; c): ($rows[] | select(.[0] == a and .[1] == b and .[2] == c) | .[4] | tonumber);
($rows | length) == 66
and all($rows[]; .[3] == "FPF")
and near(at("0"; "0"; "100"); 246e6; 1e-12)
and near(at("100"; "0"; "0"); 1500e6; 1e-12)
and near(at("0"; "100"; "0"); 136e6; 1e-12)
