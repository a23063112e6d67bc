# A 0.2 m square panel under Nx = -60 kN/m: by its strengths alone eight plies
# would do (MS = 7.06), but a design must also not buckle below its factor
# (1), and only 16 plies of the angle set under the rules stand it. An
# independent Galerkin (numpy, Gauss quadrature, 12 terms) gives the buckling
# factor of [45/45/-45/-45/45/-45/0/90]s as 1.011560.
def near(x; y; r): ((x - y) | fabs) <= r * (y | fabs);
.[0].designs as $d
| ($d | length) == 3
and all($d[]; .plies == 16 and .buckling >= 1)
and ([$d[] | select(.layup == "[45/45/-45/-45/45/-45/0/90]s") | .buckling][0] | near(.; 1.0115596408; 1e-8))
