/* WavGraphEQ: the band layout by the stem's count alone, the filter's
   delay and its sample values, silence, how the stem is read, and the order
   of the checks. */
call RxFuncAdd 'WavLoadFuncs', 'Ondul', 'WavLoadFuncs'
call WavLoadFuncs
p = WavAllocTrac(16)

say '-- one band, gain 1 (L = 65): an impulse of 10000 in 100 zeros'
call gains 1
call impulse p, 100
call run 'WavGraphEQ(p, 100, "g")'
say '    0..2:' show(p, 3) ' 30..34:' show(p + 30, 5) ' 62..66:' show(p + 62, 5)
say '    peak of 65..99:' WavPeak(p + 65, 35)
say '-- 11 octaves, all gains 1 (L = 385): the impulse comes out 192 later'
call gains 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1
call impulse p, 400
call run 'WavGraphEQ(p, 400, "g")'
say '    190..194:' show(p + 190, 5) ' peak of 0..189:' WavPeak(p, 190),
    ' of 385..399:' WavPeak(p + 385, 15)
say '-- octave 7 (640 to 1280 Hz) alone: 1000 Hz passes, 100 and 8000 Hz do not'
call gains 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0
call tone 1000
call tone 100
call tone 8000

say '-- silence: no bands, and all gains 0'
call gains
call fill p, 1000, -2000, 3000
call run 'WavGraphEQ(p, 3, "g")', 3
call gains 0, 0
call fill p, 1000, -2000, 3000
call run 'WavGraphEQ(p, 3, "g")', 3

say '-- a count of 2.9 is 2 bands: the same samples as 2'
call gains 1, -0.5, 7
g.0 = 2.9
call impulse p, 120
call run 'WavGraphEQ(p, 120, "g")'
two_point_nine = show(p + 40, 10)
g.0 = 2
call impulse p, 120
call run 'WavGraphEQ(p, 120, "g")'
say '    same:' (two_point_nine == show(p + 40, 10)) '('two_point_nine')'

say '-- the stem name in lower case, with or without a dot'
call gains 1
do i = 1 to 3
  name = word('g G. g.', i)
  call impulse p, 100
  call run 'WavGraphEQ(p, 100, "'name'")'
  say '    31..33:' show(p + 31, 3)
end

say '-- counts: 256 is accepted, 257 and -1 are refused'
call gains 1
g. = 1
g.0 = 256
call fill p, 1000, 0
call run 'WavGraphEQ(p, 2, "g")', 2
g.0 = 257
call run 'WavGraphEQ(p, 2, "g")'
g.0 = -1
call run 'WavGraphEQ(p, 2, "g")'
say '-- a missing element is refused, the trac untouched'
call gains 1, 1, 1
drop g.2
call fill p, 1000, 0
call run 'WavGraphEQ(p, 2, "g")', 2

say '-- the whole block, slack included: 16 + 16384 samples'
call gains 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2
call impulse p, 16400
call fill p + 16205, 10000
call run 'WavGraphEQ(p, 16400, "g")'
say '    0..2:' show(p, 3) ' 190..194:' show(p + 190, 5) ' last 3:' show(p + 16396, 3)

say '-- the order of the checks'
call gains 1
call run 'WavGraphEQ(p, 3)'
call run 'WavGraphEQ(x, 0, "g")'
call run 'WavGraphEQ(p, 0, "1g")'
call run 'WavGraphEQ(p, -3, "g")'
call run 'WavGraphEQ(p, 3, "nothing")'
call run 'WavGraphEQ(p, 3, "1g")'
g.0 = 257
call run 'WavGraphEQ(12, 3, "g")'
g.0 = 1
call run 'WavGraphEQ(12, 3, "g")'
call run 'WavGraphEQ(p, 16401, "g")'
drop g.1
call run 'WavGraphEQ(12, 3, "g")'
call run 'WavGraphEQ(p, 3, "g")'
exit

/* gains g1, g2, ...: the stem g. of the caller, lowest band first. */
gains: procedure expose g.
  drop g.
  g.0 = arg()
  do i = 1 to arg()
    g.i = arg(i)
  end
  return

/* impulse p, n: 10000 at p, then n - 1 zeros. */
impulse: procedure
  parse arg p, n
  call WavMute p, n
  call fill p, 10000
  return

/* tone f: the peak after the equaliser of a sine of f Hz at half scale
   (one second, the first 4096 samples left out). */
tone: procedure expose p g.
  parse arg f
  q = WavAllocTrac(44100)
  call WavSinOsc q, 44100, f, 0.5
  call WavGraphEQ q, 44100, 'g'
  say '   ' f 'Hz:' WavPeak(q + 4096, 40000)
  call WavDropTrac q
  return

/* Not the shared TRY: WavGraphEQ reads the stem it names from the variable
   pool of the routine that evaluates the call. */
run: procedure expose p g.
  parse arg expr, n
  signal on syntax name refused
  interpret 'r =' expr
  say expr '->' r
  if n <> '' then say '   ' show(p, n)
  return
refused:
  say expr '-> refused' rc
  if n <> '' then say '   ' show(p, n)
  return
