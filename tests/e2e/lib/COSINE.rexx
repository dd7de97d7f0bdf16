/* cosine(p, n, k, amplitude [, 'SINE']): writes the n samples from p with a
   cosine (or a sine) of the amplitude that makes exactly k periods in n
   samples, each rounded to the nearest whole sample value. The angle steps
   by rotation in 20 digits from a series for cos and sin of 2 pi k / n. */
parse arg p, n, k, a, kind
numeric digits 20
t = 2 * 3.14159265358979323846264 * k / n
c1 = 1; s1 = t; term = 1; j = 0
do until abs(term) < 1e-22  /* the series of cos in c1 and of sin in s1 */
  j = j + 2
  term = -term * t * t / ((j - 1) * j)
  c1 = c1 + term
  if j = 2 then st = t
  st = -st * t * t / (j * (j + 1))
  s1 = s1 + st
end
c = 1; s = 0
do m = 0 to n - 1
  if kind = 'SINE' then v = a * s
  else v = a * c
  v = trunc(v + sign(v) / 2)  /* to nearest */
  numeric digits 9
  call WavPoke p + m, (v + sign(v) / 2) / 32767  /* clear of truncation */
  numeric digits 20
  c2 = c * c1 - s * s1
  s = s * c1 + c * s1
  c = c2
end
return ''
