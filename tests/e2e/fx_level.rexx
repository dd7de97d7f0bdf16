/* WavAvg and WavDyn: means and DC shifts, half-wave dynamics. */
call RxFuncAdd 'WavLoadFuncs', 'Ondul', 'WavLoadFuncs'
call WavLoadFuncs
p = WavAllocTrac(16)

say '-- means, measured before any shift'
call fill p, 100, 200, 300
call run 'WavAvg(p, 3)', 3
call run 'WavAvg(p, 3, 0.5)', 3
call run 'WavAvg(p, 3)', 3
call fill p, 32767, -32767
call run 'WavAvg(p, 2)', 2
call minimum p + 1
call run 'WavAvg(p + 1, 1)', 1, p + 1
say '-- targets: any value; an offset beyond 32 bits shifts nothing'
call fill p, 100, 200, 300
call run 'WavAvg(p, 3, 0)', 3
call run 'WavAvg(p, 3, -1.5)', 3
call run 'WavAvg(p, 3, 2)', 3
call run 'WavAvg(p, 3, 1e6)', 3
call run 'WavAvg(p, 3, words)', 3
call run 'WavAvg(p, 3, )', 3
say '-- the whole block, slack included'
call run 'WavAvg(p + 16399, 1, 0.5)'
call run 'WavAvg(p + 16399, 1)'
call run 'WavAvg(p, 16400)'
say '-- the order of the checks'
call run 'WavAvg(p)'
call run 'WavAvg(p, 3, 0.5, 1)'
call run 'WavAvg(x, 0)'
call run 'WavAvg(p, 0)'
call run 'WavAvg(p, -3, 0.5)'
call run 'WavAvg(p, 16401)'

say '-- dynamics: each half-wave scaled by L^ln(d)'
call fill p, 1000, 3000, -2000, 0, 500
call run 'WavDyn(p, 5, 0.5)', 5
call fill p, 1000, 3000, -2000, 0, 500
call run 'WavDyn(p, 5, 2)', 5
call fill p, 0, 0, 0
call run 'WavDyn(p, 3, 0.5)', 3
say '-- a half-wave ends at the end of the span'
call fill p, 500, 500, 4000, 4000
call run 'WavDyn(p, 2, 0.5)', 4
say '-- factors 0.01 (in single precision) to 9'
call fill p, 16000, -16000
call run 'WavDyn(p, 2, 0.01)', 2
call run 'WavDyn(p, 2, 0.0100001)', 2
call fill p, 16000, -16000
call run 'WavDyn(p, 2, 9)', 2
call run 'WavDyn(p, 2, 9.5)', 2
call run 'WavDyn(p, 2, nan)', 2
say '-- the whole block, slack included'
call run 'WavDyn(p, 16400, 0.5)', 1, p + 16398
say '-- the order of the checks: the trac before the factor'
call run 'WavDyn(p, 2)'
call run 'WavDyn(x, 0, 0)'
call run 'WavDyn(p, 0, 0)'
call run 'WavDyn(p, -2, 0)'
call run 'WavDyn(p, 16401, 0)'
exit

/* Says the call and its result or refusal, then n samples from at (p). */
run: procedure expose p
  parse arg expr, n, at
  if at = '' then at = p
  call try expr, 'p', p
  if n <> '' then say '   ' show(at, n)
  return
