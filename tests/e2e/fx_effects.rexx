/* WavEco and WavConv: the repeating echo and the product of two spans. */
call RxFuncAdd 'WavLoadFuncs', 'Ondul', 'WavLoadFuncs'
call WavLoadFuncs
p = WavAllocTrac(16)
q = WavAllocTrac(16)

say '-- echo: from the delay on, a times the sample one delay earlier'
call fill p, 1000, 0, 0, 0, 0, 0
call run 'WavEco(p, 6, 2, 0.5)', 6
call fill p, 1000, 200, 7, 7, 7, 7
call run 'WavEco(p, 6, 2, 0.5)', 6
call fill p, 100, 0, 0, 0
call run 'WavEco(p, 4, 1, 1)', 4
call fill p, 100, 0, 0, 0
call run 'WavEco(p, 4, 1, -1)', 4
call fill p, 20000, 0
call run 'WavEco(p, 2, 1, 2)', 2
call fill p, 3, 9, 9
call run 'WavEco(p, 3, 1, 0.5)', 3
call fill p, -3, 9, 9
call run 'WavEco(p, 3, 1, 0.5)', 3
say '-- delays 1 to the length, amplitudes -9 to 9'
call fill p, 1, 2, 3
call run 'WavEco(p, 3, 3, 0.5)', 3
call run 'WavEco(p, 3, 4, 0.5)', 3
call run 'WavEco(p, 3, 0, 0.5)', 3
call run 'WavEco(p, 3, -1, 0.5)', 3
call run 'WavEco(p, 3, x, 0.5)', 3
call run 'WavEco(p, 3, 2, 9)', 3
call run 'WavEco(p, 3, 1, -9)', 3
call run 'WavEco(p, 3, 1, 9.5)', 3
call run 'WavEco(p, 3, 1, -9.5)', 3
call run 'WavEco(p, 3, 1, nan)', 3
call run 'WavEco(p, 3, 1, none)', 3
say '-- the whole block, slack included'
call fill p, 1000
call run 'WavEco(p, 16400, 16398, 2)', 1, p + 16398
say '-- the order of the checks'
call run 'WavEco(p, 3, 1)'
call run 'WavEco(x, 0, 0, 10)'
call run 'WavEco(p, 0, 0, 10)'
call run 'WavEco(p, -3, 1, 10)'
call run 'WavEco(p, 3, 1, 10)'
call run 'WavEco(, 3, 1, 1)'
call run 'WavEco(p, 16401, 1, 1)'

say '-- product: a * b / 32767, truncated toward zero, wrapped'
call fill p, 32767, 32767, 16384, -3, 1234, 1000
call fill q, 32767, 1, 16384, 10000, 0, -32767
call run 'WavConv(p, q, 6)', 6
say '   -32768 times 32767, and times itself'
call minimum p + 8
call fill q + 8, 32767
call run 'WavConv(p + 8, q + 8, 1)', 1, p + 8
call minimum p + 8
call minimum q + 8
call run 'WavConv(p + 8, q + 8, 1)', 1, p + 8
call fill p, 5, -7, 32767, -32767
call fill q, 32767, 32767, 32767, 32767
call run 'WavConv(p, q, 4)', 4
say '-- the same span twice: squares'
call fill p, 1000, -1000, 32767
call run 'WavConv(p, p, 3)', 3
say '-- overlapping: read in ascending order'
call fill p, 32767, 16384, 8192, 4096
call run 'WavConv(p, p + 1, 3)', 4
call fill p, 32767, 16384, 8192, 4096
call run 'WavConv(p + 1, p, 3)', 4
say '-- the whole blocks, slack included'
call run 'WavConv(p, q, 16400)', 1, p + 16398
call run 'WavConv(q + 16398, p + 16398, 2)', 1, q + 16398
say '-- the order of the checks'
call run 'WavConv(p, q)'
call run 'WavConv(x, y, 0)'
call run 'WavConv(p, y, 0)'
call run 'WavConv(p, q, 0)'
call run 'WavConv(p, q, -2)'
call run 'WavConv(p, , 2)'
call run 'WavConv(p, q, 16401)'
call run 'WavConv(p, q + 2, 16399)'
exit

/* Says the call and its result or refusal, then n samples from at (p). */
run: procedure expose p q
  parse arg expr, n, at
  if at = '' then at = p
  call try expr, 'p', p, 'q', q
  if n <> '' then say '   ' show(at, n)
  return
