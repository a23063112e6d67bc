# Max stress fails at exactly 4 = 40e6 / 1e7: at factor 4 its margin is 0, which passes.
.[0].critical.MS == 0 and .[0].critical.criterion == "max_stress"
