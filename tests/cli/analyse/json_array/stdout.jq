# Two case files with --format json: one document, an array of their objects
# in the order given, each with its id as the case wrote it (a string, a
# number). A 0-degree ply has Ex = E1 = 1e7 psi; a 90-degree one Ex = E2 = 1e6.
length == 1 and (.[0] | type) == "array" and (.[0] | length) == 2
and .[0][0].id == "run-1" and .[0][1].id == 7
and .[0][0].title == "a" and .[0][1].title == "b"
and (.[0][0].constants.Ex - 1e7 | fabs) < 1e-3 and (.[0][1].constants.Ex - 1e6 | fabs) < 1e-4
