# The session's files: a header row, then one row per ply face (3 plies, top
# and bottom). Ply 1 top is where the session's own report evaluates ply 1:
# its report gives sigma1 = 0.5358E+03 and the strain residual 0.1136E-06.
(split("\n") | map(select(length > 0))) as $rows
| ($rows[0] | split(",")) as $head
| ($rows[1] | split(",")) as $ply1
| def col(name): $ply1[$head | index(name)] | tonumber;
$rows | length == 7
and ($ply1[0:7] == ["plate.lam", "hot.lod", "1", "0", "1", "false", "top"])
and (col("stress_12.total.1 [psi]") | . >= 535.75 and . < 535.85)
and (col("strain_12.residual.1 [in/in]") | . >= 0.11355e-6 and . < 0.11365e-6)
