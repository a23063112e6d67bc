# Without the symmetric rule 9 plies do better than the symmetric 9-ply best
# (0.06563 in design/json_list): the best is unsymmetric, and B couples it.
.[0] as $r
| $r.rules.symmetric == false
and ($r.designs | length) == 3
and all($r.designs[]; .plies == 9)
and $r.designs[0].critical.MS > 0.09
and ($r.designs[0].angles != ($r.designs[0].angles | reverse))
