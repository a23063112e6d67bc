# In N-mm stresses are MPa: the ply's own G12 = 7170 MPa at 100/0/0, and
# [±45] at (Q11 + Q22 - 2 Q12)/4 = 46590.86 MPa (carpet_test works it by hand).
def near(x; y; r): ((x - y) | fabs) <= r * (y | fabs);
split("\n") | map(select(. != "")) | .[1:] | map(split(",")) as $rows
| def at(a; b; c): ($rows[] | select(.[0] == a and .[1] == b and .[2] == c) | .[4] | tonumber);
near(at("100"; "0"; "0"); 7170; 1e-14)
and near(at("0"; "100"; "0"); 46590.86217138473; 1e-12)
