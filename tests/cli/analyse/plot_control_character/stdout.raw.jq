# The control character is written as U+FFFD wherever the title and the name
# stand, so the page is XML (checked with xmllint by the results room's test).
startswith("<?xml") and (contains("\u0001") | not)
and contains("<title>one\ufffdply</title>") and contains(">m\ufffd<")
