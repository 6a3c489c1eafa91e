check_eq(1 + 1, 3, "arithmetic")
