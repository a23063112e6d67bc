# The JSON Lines filter gives the plate too: one line, its buckling factor
# 4 pi² D / (b² 1000) = 5.6237 (k = 4) and the fundamental pi / a² sqrt(D / (rho h)) = 26.893 Hz.
def near(x; y; r): ((x - y) | fabs) <= r * (y | fabs);
length == 1
and near(.[0].plate.buckling[0].lambda; 5.623706211446928; 1e-9)
and near(.[0].plate.frequencies[0].hz; 26.892624404413528; 1e-9)
