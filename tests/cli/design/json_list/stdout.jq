# The list's JSON: 9 plies are the fewest (checked by hand, the 90 ply failing
# first by Tsai-Wu at MS = 0.06563), 10-ply designs follow at 0.09996; plies
# ascending, then margin descending (margins within a relative 1e-9 tie, as
# sequences of the same plies of each angle do); every design obeys the rules.
def near(x; y; r): ((x - y) | fabs) <= r * (y | fabs);
def mirrors: . == (. | reverse);
.[0] as $r
| $r.designs as $d
| length == 1
and $r.rules == {"symmetric": true, "balanced": true, "contiguous": 4, "ten-percent": true, "outer": 45}
and $r.examined == 96
and ($d | length) == 12
and $d[0].plies == 9 and near($d[0].critical.MS; 0.06563; 1e-4)
and $d[0].critical.criterion == "tsai_wu" and $d[0].critical.load_case == "bending"
and ([$d[] | select(.plies == 10)] | length) == 6
and near(([$d[] | select(.plies == 10)][0].critical.MS); 0.09996; 1e-4)
and all(range(1; $d | length);
        $d[. - 1].plies < $d[.].plies
        or ($d[. - 1].plies == $d[.].plies
            and $d[. - 1].critical.MS >= $d[.].critical.MS - 1e-9 * ($d[.].critical.MS | fabs)))
and all($d[]; (.angles | mirrors) and (.angles | length) == .plies
              and (.angles[0] | fabs) == 45
              and ([.angles[] | select(. == 45)] | length) == ([.angles[] | select(. == -45)] | length))
and $r.baseline.layup == "[0/±45/90]s" and near($r.baseline.critical.MS; -0.32354; 1e-4)
and all($d[]; .buckling == null)
