# A line that is not UTF-8 is a wrong line like any other: reported, and the filter goes on.
length == 2
and .[0].line == 1 and (.[0].error | startswith("invalid JSON"))
and .[1].line == 2 and (.[1].error | startswith("invalid JSON"))
