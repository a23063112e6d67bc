# No density for the aluminium: no frequencies and a note naming it, while
# buckling (k = 4: 4 pi² D / (b² 1000) = 5.6237) and bending are still given.
def near(x; y; r): ((x - y) | fabs) <= r * (y | fabs);
.[0].plate as $p
| $p.frequencies == null
and $p.mass_per_area == null
and $p.note == "material al has no density"
and near($p.buckling[0].lambda; 5.623706211446928; 1e-9)
and near($p.bending.w_max; -1.0266e-3; 1e-4)
