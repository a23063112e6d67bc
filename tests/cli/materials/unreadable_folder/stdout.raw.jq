# The folder that is a file is skipped; the installed library is still listed
# whole: a header and fourteen materials.
split("\n") as $lines
| ($lines | length) == 16 and $lines[15] == ""
and ($lines[0] | startswith("name,units,file_units,file,line,shadowed,E1,"))
and ($lines[1] | startswith("T300/5208,SI,SI,BUILD/share/torvisk/materials/tsai-hahn-1980-si.toml,11,false,1.81e+11,"))
