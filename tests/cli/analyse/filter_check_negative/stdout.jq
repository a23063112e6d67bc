# Both lines are answered before the status says a margin is negative. Max
# stress by hand: sigma2 = Ny / 1 mm reaches Yt = 40 MPa at 4 (first line) and
# at 40 (second); at factor 5 the margins are -0.2 and 7.
length == 2
and (.[0].critical.MS + 0.2 | fabs) < 1e-12 and .[0].critical.load_case == "biaxial"
and (.[1].critical.MS - 7 | fabs) < 1e-12
