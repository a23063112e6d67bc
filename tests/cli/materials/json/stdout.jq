# The working folder's T300/5208 shadows both of the library's (and --all is
# not given, so they are not listed); every value is in N-mm units: MPa and
# mm, the inch-pound AS/3501 converted exactly (20.01 Msi = 137964.09 MPa,
# 0.005 in = 0.127 mm).
def near(x; y; r): ((x - y) | fabs) <= r * (y | fabs);
.[0] as $r
| ($r.materials | map(select(.name == "AS/3501" and .file_units == "US"))[0]) as $us
| length == 1
and ($r.materials | length) == 13
and ($r.materials | all(.units == "N-mm" and .shadowed == false))
and ($r.materials | map(select(.name == "T300/5208")) | length) == 1
and ($r.materials[0] | .file == "materials/lab.toml" and .["E1"] == 175000 and .source == "lab coupons, batch 12")
and near($us["E1"]; 137964.0934362989; 1e-12)
and near($us.ply_thickness; 0.127; 1e-12)
and near($us.alpha2; 28.08e-6; 1e-12)
and near($us.Xt; 1447.2095558360388; 1e-12)
and ($r.folders | map(.origin)) == ["working folder", "home", "installed"]
