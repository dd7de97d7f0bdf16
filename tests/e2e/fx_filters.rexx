/* WavFilterBand, WavFilterHigh, WavFilterLow: the resonator's figures, the
   blend, what the sections do to DC and to 22050 Hz, wrap-around, and the
   order and bounds of the checks. */
call RxFuncAdd 'WavLoadFuncs', 'Ondul', 'WavLoadFuncs'
call WavLoadFuncs
p = WavAllocTrac(2000)

say '-- band, F 1000, B 100, on 10000 0 0 0 0'
call fill p, 10000, 0, 0, 0, 0
call run 'WavFilterBand(p, 5, 1000, 100, 1)', 5
call fill p, 10000, 0, 0, 0, 0
call run 'WavFilterBand(p, 5, 1000, 100, 0.5)', 5

say '-- amplitude 0 leaves the samples'
call fill p, 32767, -32767, 5, 0, -7
call run 'WavFilterBand(p, 5, 22050, 22050, 0)', 5
call run 'WavFilterHigh(p, 5, 1, 0)', 5
call run 'WavFilterLow(p, 5, 22050, 0)', 5

say '-- blends of 40000.72 and -3.66 (high-pass at 6498.4 Hz, a = -0.5)'
call fill p, 32767
call run 'WavFilterHigh(p, 1, 6498.4, -0.5)', 1
call fill p, -3
call run 'WavFilterHigh(p, 1, 6498.4, -0.5)', 1
say '-- low-pass at 22050 Hz, a = -1: 2x - 0.8y wraps, truncated toward zero'
call fill p, 30000, 0
call run 'WavFilterLow(p, 1, 22050, -1)', 1
call fill p, -30000
call run 'WavFilterLow(p, 1, 22050, -1)', 1

say '-- DC of 10000: the high-pass at 100 Hz removes it, the low-pass passes it'
call constant p, 2000, 10000
call run 'WavFilterHigh(p, 2000, 100, 1)'
say '    first, 1000th, last:' WavPeek(p) WavPeek(p + 999) WavPeek(p + 1999)
call constant p, 2000, 10000
call run 'WavFilterLow(p, 2000, 1000, 1)'
say '    first, 1000th, last:' WavPeek(p) WavPeek(p + 999) WavPeek(p + 1999)
say '-- 22050 Hz of 10000: the high-pass passes it, the low-pass at 1000 Hz cuts it'
call alternate p, 2000, 10000
call run 'WavFilterHigh(p, 2000, 1000, 1)'
say '    last four:' show(p + 1996, 4)
call alternate p, 2000, 10000
call run 'WavFilterLow(p, 2000, 1000, 1)'
say '    last four:' show(p + 1996, 4)

say '-- bounds: inclusive, NaN refused'
call fill p, 1000, 2000, 3000
call run 'WavFilterBand(p, 3, 1000, 1000, 1)', 3
call run 'WavFilterBand(p, 3, 1000, 1001, 1)'
call run 'WavFilterBand(p, 3, 1000, 0.5, 1)'
call run 'WavFilterBand(p, 3, 1000, , 1)'
call fill p, 1000, 2000, 3000
call run 'WavFilterBand(p, 3, 1, 1, 1)', 3
call run 'WavFilterBand(p, 3, 0.5, 1, 1)'
call run 'WavFilterBand(p, 3, 22050.5, 100, 1)'
call run 'WavFilterBand(p, 3, nan, 100, 1)'
call run 'WavFilterBand(p, 3, 1000, 100, -0.1)'
call run 'WavFilterBand(p, 3, 1000, 100, 1.1)'
call fill p, 1000, 2000, 3000
call run 'WavFilterHigh(p, 3, 22050, -1)', 3
call run 'WavFilterHigh(p, 3, 22050.5, 1)'
call run 'WavFilterHigh(p, 3, 0.5, 1)'
call run 'WavFilterHigh(p, 3, 1000, -1.1)'
call fill p, 1000, 2000, 3000
call run 'WavFilterLow(p, 3, 1, 1)', 3
call run 'WavFilterLow(p, 3, 22050.5, 1)'
call run 'WavFilterLow(p, 3, 1000, 1.1)'

say '-- the order of the checks'
call run 'WavFilterBand(p, 5, 1000, 100)'
call run 'WavFilterLow(p, 5, 1000, 1, 1)'
call run 'WavFilterBand(xyz, 0, 0.5, 0.5, 2)'
call run 'WavFilterBand(p, 0, 0.5, 0.5, 2)'
call run 'WavFilterBand(p, abc, 1000, 100, 1)'
call run 'WavFilterHigh(p, -5, 1000, 1)'
call run 'WavFilterLow(p, , 1000, 1)'
call run 'WavFilterBand(, 5, 1000, 100, 1)'
call run 'WavFilterBand(p, 18385, 1000, 100, 1)'
call run 'WavFilterHigh(p, 18384, 1000, 0)'
call run 'WavFilterBand(p, 18384, 1000, 100, 1)'
call run 'WavFilterLow(p, 18384, 1000, -1)'
call run 'WavFilterLow(p + 2000, 16385, 1000, 0)'
exit

/* Says the call and its result or its refusal, then, after a result, n
   samples at p. */
run: procedure expose p
  parse arg expr, n
  if try(expr, 'p', p) = '' & n <> '' then say '   ' show(p, n)
  return

constant: procedure
  parse arg p, n, v
  do i = 0 to n - 1
    call fill p + i, v
  end
  return

/* +v, -v, +v ...: a tone at 22050 Hz. */
alternate: procedure
  parse arg p, n, v
  do i = 0 to n - 1
    call fill p + i, v * (1 - 2 * (i // 2))
  end
  return
