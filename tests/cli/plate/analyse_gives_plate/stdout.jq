# analyse's case object carries the plate, last, whenever the case has [plate]: the
# buckling factor of each load case (k = 4: 4 pi² D / (b² 1000) = 5.6237, and
# none under tension) and the centre deflection -0.00406 q a⁴ / D = -1.0266e-3 m.
def near(x; y; r): ((x - y) | fabs) <= r * (y | fabs);
.[0] as $r
| ($r | keys_unsorted | .[-3:]) == ["load_cases", "critical", "plate"]
and near($r.plate.buckling[0].lambda; 5.623706211446928; 1e-9)
and $r.plate.buckling[1].lambda == null
and near($r.plate.bending.w_max; -1.0266e-3; 1e-4)
and near($r.plate.frequencies[0].hz; 26.892624404413528; 1e-9)
