# --plot - draws on standard output (the results go to their file): the SVG
# page whole, and nothing else.
startswith("<?xml") and endswith("</svg>\n")
