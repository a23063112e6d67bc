# [0_4/90_4] of T300/5208's elastic values is unsymmetric (|B| up to 2.1e4 N):
# the plate bends with D* = D - B A^-1 B. An independent numpy computation of
# D* and of the closed form over m, n <= 12 gives lambda = 0.556774 at (1, 1),
# against 1.16498 with D itself; no density, so no frequencies.
def near(x; y; r): ((x - y) | fabs) <= r * (y | fabs);
.[0].plate as $p
| $p.reduced_stiffness == true
and near($p.buckling[0].lambda; 0.5567741507742036; 1e-9)
and [$p.buckling[0].m, $p.buckling[0].n] == [1, 1]
and $p.frequencies == null
and $p.note == "material cf has no density"
and ($p | has("bending") | not)
