/* le2(n): n in two bytes, low byte first (two's complement below zero). */
return reverse(d2c(arg(1), 2))
