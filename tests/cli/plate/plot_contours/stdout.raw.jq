# The plot alone on standard output (the text went to -o): SVG 1.1 with the
# deflection's panel (its largest, -1.027e-03 m, marked at the centre: the
# plate is 300 px square at 84 px from the left, its panel 60 px from the top) and
# the one buckling mode (the tension load case does not buckle the plate).
startswith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\"")
and endswith("</svg>\n")
and ([scan("<g class=\"panel\">")] | length) == 2
and contains("deflection w under 100 Pa: largest -1.027e-03 m at (0.3, 0.3)")
and contains("buckling mode, load case 1 (compression): λcr = 5.624, m = 1, n = 1")
and ([scan("<circle class=\"marker\" cx=\"234.00\" cy=\"210.00\"")] | length) == 1
and ([scan("class=\"contour\"")] | length) > 10
