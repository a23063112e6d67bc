# --plot - writes the picture to standard output (the results went to -o).
startswith("<?xml version=\"1.0\"") and (contains("<path class=\"envelope max_stress\"")) and endswith("</svg>\n")
