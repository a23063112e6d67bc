# The Ex carpet of T300/5208: 66 families in steps of 10 %, f0 outermost; each
# value checked against the stiffness invariants by hand (a few lines of
# Python): the ply itself at 100/0/0, [±45] at 25.0506 GPa, 30/40/30 at
# 75.9722 GPa; values written to 17 significant digits so they read back.
def near(x; y; r): ((x - y) | fabs) <= r * (y | fabs);
split("\n") as $lines
| ($lines | map(select(. != "")) | .[1:] | map(split(","))) as $rows
| def at(a; b; c): ($rows[] | select(.[0] == a and .[1] == b and .[2] == c) | .[4] | tonumber);
$lines[0] == "f0,f45,f90,property,value"
and ($rows | length) == 66
and all($rows[]; .[3] == "Ex" and ((.[0] | tonumber) + (.[1] | tonumber) + (.[2] | tonumber)) == 100)
and $rows[0][0:3] == ["0", "0", "100"] and $rows[11][0:3] == ["10", "0", "90"]
and near(at("100"; "0"; "0"); 181e9; 1e-14)
and near(at("0"; "0"; "100"); 10.3e9; 1e-14)
and near(at("0"; "100"; "0"); 25050567713.93725; 1e-12)
and near(at("30"; "40"; "30"); 75972226965.49472; 1e-12)
