# One plate in N-mm units (MPa, mm, N/mm, t/mm^3) and in SI: the same laminate to
# round-off, every quantity in its own units: A in N/mm is A in N/m over 1e3,
# D in N*mm is D in N*m times 1e3, stresses in MPa are Pa over 1e6, strains
# alike. Ply 1 carries 226.5 MPa along its fibres and 32.94 MPa across (the
# session's report of quasi.lam, quasi.lod). Two case files give one JSON
# array of their two objects.
def near(x; y; r): ((x - y) | fabs) <= r * (y | fabs);
def all_near(a; b; f; r; scale): [a, b] | transpose | all(((.[0] * f) - .[1] | fabs) <= r * scale);
length == 1 and (.[0] | length) == 2
and (.[0]
| .[0] as $mm | .[1] as $si
| ($si.stiffness.A | map(map(fabs)) | flatten | max) as $amax
| ($si.stiffness.D | map(map(fabs)) | flatten | max) as $dmax
| ($si.load_cases[0].plies[0].faces.top.stress_12.total | map(fabs) | max) as $smax
| $mm.units.system == "N-mm" and $mm.units.stress == "MPa" and $mm.units.length == "mm"
and $mm.units.load == "N/mm" and $mm.units.moment == "N*mm/mm"
and $mm.units.density == "t/mm^3" and $si.units.density == "kg/m^3"
and near($mm.laminate.thickness; 1; 1e-15)
and all_near($mm.stiffness.A | flatten; $si.stiffness.A | flatten; 1e3; 1e-13; $amax)
and all_near($mm.stiffness.D | flatten; $si.stiffness.D | flatten; 1e-3; 1e-13; $dmax)
and near($mm.constants.Ex * 1e6; $si.constants.Ex; 1e-13)
and ([range(8)] | all(. as $k
      | all_near($mm.load_cases[0].plies[$k].faces.top.stress_12.total;
                 $si.load_cases[0].plies[$k].faces.top.stress_12.total; 1e6; 1e-12; $smax)
      and all_near($mm.load_cases[0].plies[$k].faces.bottom.strain_12.total;
                   $si.load_cases[0].plies[$k].faces.bottom.strain_12.total; 1; 1e-12; 1e-3)))
and ($mm.load_cases[0].plies[0].faces.top.stress_12.total[0] | . > 226.45 and . < 226.55)
and ($mm.load_cases[0].plies[0].faces.top.stress_12.total[1] | . > 32.935 and . < 32.945)
and near($mm.materials.cf.strengths.Xt; 1500; 1e-15)
and $mm.materials.cf.source == $si.materials.cf.source)
