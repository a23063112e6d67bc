# The title's control character is written as U+FFFD, so the page is XML.
startswith("<?xml") and (contains("\u0001") | not)
and contains("<title>one\ufffdply</title>")
