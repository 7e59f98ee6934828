print(1, nil, "x")
return 1, "a", true
