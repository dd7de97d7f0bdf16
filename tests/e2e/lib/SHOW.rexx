/* show(p, n): the n samples from p, separated by blanks. */
parse arg p, n
out = WavPeek(p)
do i = 1 to n - 1
  out = out WavPeek(p + i)
end
return out
