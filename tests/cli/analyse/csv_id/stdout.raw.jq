# A case with an id gives it as the first column of each of its rows.
(split("\n") | map(select(length > 0))) as $rows
| ($rows | length) == 3
and ($rows[0] | startswith("id,title,load_case,ply,"))
and ($rows[1] | startswith("run-1,a,load case 1,1,")) and ($rows[2] | startswith("run-1,a,load case 1,1,"))
