/* WavCopyTrac: the cells of copy and mix, envelopes, keywords, overlapping
   runs, the random switch and its draws, and the order of the refusals. */
call RxFuncAdd 'WavLoadFuncs', 'Ondul', 'WavLoadFuncs'
call WavLoadFuncs
s = WavAllocTrac(16)
d = WavAllocTrac(16)
w = WavAllocTrac(1)

say '-- envelopes over four samples of 10000'
call fill s, 10000, 10000, 10000, 10000
call run 'WavCopyTrac(s, d, 4, 0, 1, "LIN")'
call run 'WavCopyTrac(s, d, 4, 0, 1, "LOG")'
call run 'WavCopyTrac(s, d, 4, 1, 0, "LIN")'
call run 'WavCopyTrac(s, d, 4, , 0.5, "LIN")'
call run 'WavCopyTrac(s, d, 4, 0.5, 0.5, "LINEAR")'
call run 'WavCopyTrac(s, d, 4, 0.5, 0.5, "COSTANT")'
call run 'WavCopyTrac(s, d, 4, 0.5, 0.5, "lin")'
say 'no draws so far, the first is' noise()

say '-- the random switch: two draws a sample unless it begins with D'
call run 'WavCopyTrac(s, d, 4, 0, 1, "LIN", "NOMIX", "x")'
say 'after 1 + 8 draws' noise()
call run 'WavCopyTrac(s, d, 4, 0, 1, "LOG", "NOMIX", "D")'
say 'after no draws' noise()
call run 'WavCopyTrac(s, d, 4, 0, 1, "LIN", "NOMIX", "")'
say 'after 8 draws' noise()
call run 'WavCopyTrac(s, d, 4, 0, 1, "LIN", "NOMIX", )'
say 'after no draws' noise()
call run 'WavCopyTrac(s, d, 4, 1, 1, "LIN", "NOMIX", "x")'
say 'after no draws' noise()

say '-- type of copy: 30000 -32767 3 -3 into 10000 1 10 10'
call fill s, 30000, -32767, 3, -3
types = 'NOMIX MIX MIXED mix INV_MIX INV_NOMIX XYZ'
do k = 1 to words(types)
  type = word(types, k)
  call fill d, 10000, 1, 10, 10
  call run 'WavCopyTrac(s, d, 4, 0.5, 0.5, "COST", "'type'")'
end
types = 'MIX INV_MIX INV_NOMIX'
do k = 1 to words(types)
  type = word(types, k)
  call fill d, 10000, 1, 10, 10
  call run 'WavCopyTrac(s, d, 4, 0.5, 0.5, "LIN", "'type'")'
end
call fill d, -32767
call fill w, -1
call run 'WavCopyTrac(w, d, 1, 1, 1, "COST", "MIX")'
call run 'WavCopyTrac(d, d, 1, 1, 1, "COST", "INV_NOMIX")'

say '-- overlapping runs'
call fill s, 1, 2, 3, 4, 5, 6
call run 'WavCopyTrac(s, s + 1, 5)', 's'
call fill s, 1, 2, 3, 4, 5, 6
call run 'WavCopyTrac(s + 1, s, 5)', 's'
call fill s, 1000, 0, 0, 0
call run 'WavCopyTrac(s, s + 1, 3, 0.5, 0.5, "LIN")', 's'

say '-- lengths'
call fill s, 1, 2, 3, 4
call fill d, 0, 0, 0, 0
call run 'WavCopyTrac(s, d, "2abc")'
call run 'WavCopyTrac(s, d, "abc")'
call run 'WavCopyTrac(s, d, 0)'
call run 'WavCopyTrac(s, d, -1)'

say '-- refusals, in the order of the checks; nothing is written'
call run 'WavCopyTrac(s, d)'
call run 'WavCopyTrac(s, d, 1, 1, 1, "COST", "MIX", "D", 9)'
call run 'WavCopyTrac("abc", d, 1, 10)'
call run 'WavCopyTrac(s, "xyz", 1, 10)'
call run 'WavCopyTrac(s, d, -5, 10)'
call run 'WavCopyTrac(s, d, 1, 9.01, 1, "BAD")'
call run 'WavCopyTrac(s, d, 1, 1, -9.01)'
call run 'WavCopyTrac(12, d, 1, 10)'
call run 'WavCopyTrac(12, d, 1, 9, -9)'
call run 'WavCopyTrac(s, 12, 1)'
call run 'WavCopyTrac(s, "", 1)'
call run 'WavCopyTrac(s, d, 100000)'
exit

/* Evaluates a call and shows its answer (or refusal) and the first
   samples of the trac it writes (d unless named). */
run: procedure expose s d w
  parse arg expr, at
  if at = '' then at = 'd'
  call try expr, 's', s, 'd', d, 'w', w
  say '   ' at':' show(value(at), 6)
  return

/* The next draw of the shared generator, through one sample of white noise. */
noise: procedure expose w
  call WavWhiteNoiseOsc w, 1, 1
  return WavPeek(w)
