# A line that parsed but is wrong echoes its id beside its line number; a
# good line's result carries its id; a line that is no JSON has none to give.
length == 3
and .[0] == {"line": 1, "id": "sweep-41", "error": "unknown key 'ply_thicknes' in [laminate] (did you mean 'ply_thickness'?)"}
and .[1].id == 42 and (.[1] | has("constants"))
and (.[2] | has("id") | not) and .[2].line == 3
