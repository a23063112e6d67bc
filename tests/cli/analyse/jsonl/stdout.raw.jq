# --format jsonl: one whole object a line, in the order of the files.
(split("\n")) as $lines
| ($lines | length) == 3 and $lines[2] == ""
and ($lines[0] | fromjson | .id == "run-1" and .title == "a")
and ($lines[1] | fromjson | .id == 7 and .title == "b")
