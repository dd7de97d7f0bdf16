/* le4(n): n in four bytes, low byte first (two's complement below zero). */
numeric digits 10  /* numbers of ten digits, such as 2147483684 */
return reverse(d2c(arg(1), 4))
