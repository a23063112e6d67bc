# A line with [plate] and a line without: the second result has no plate of
# the first's. Worked by hand: [0/90]s T300/5208 (D11 = 1.671, D12 = 0.03018,
# D22 = 0.3310, D66 = 0.07469 N*m), a = 0.5 m, b = 0.3 m, Nx = -1000 N/m:
# lambda = pi^2 (D11/a^4 + 2 (D12 + 2 D66)/(a^2 b^2) + D22/b^4) / (1000/a^2)
# = 0.2062 at m = n = 1.
def near(x; y): ((x - y) | fabs) <= 1e-3 * (y | fabs);
length == 2
and near(.[0].plate.buckling[0].lambda; 0.2062)
and .[0].plate.buckling[0].m == 1 and .[0].plate.buckling[0].n == 1
and (.[1] | has("plate") | not)
