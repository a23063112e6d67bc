# --last-ply=total chooses the discount over the case's [failure] last_ply = "mode".
.[0].last_ply == "total"
