/* WavSinOsc and WavTestOsc: the tones, their zero-crossing tails (which stop
   at the end of the trac), the random switch, and the refusals. */
call RxFuncAdd 'WavLoadFuncs', 'Ondul', 'WavLoadFuncs'
call WavLoadFuncs
p = WavAllocTrac(44100)
t = WavAllocTrac(0)
u = WavAllocTrac(0)
marker = 16383  /* what every sample holds before a tone is written */

say '-- the random switch: two draws a sample, the first of this process'
call tone 'WavSinOsc(p, 4, 11025, 1, "D")', 7
call tone 'WavSinOsc(p, 4, 11025, 1, "Dither")', 7
call tone 'WavSinOsc(p, 4, 11025, 1, "d")', 7
call tone 'WavSinOsc(p, 4, 11025, 1, "x")', 7

say '-- tails'
call tone 'WavSinOsc(p, 4, 11025, 1)', 7
call tone 'WavSinOsc(p, 100, 441, 1)', 151, 147
call tone 'WavSinOsc(p, 100, 441, 0)', 151, 147
call tone 'WavSinOsc(p + 44100 + 16380, 4, 11025, 1)', 0
call WavCopyTrac p + 44100 + 16380, t, 4
say 'the last four samples:' show(t, 4)

say '-- a 1 Hz tone in a trac of 0 samples stops at its last sample'
call mark t, 16384
call mark u, 1
call try 'WavSinOsc(t, 1, 1, 1)'
call WavCopyTrac t + 16383, p, 1
say 'last sample' WavPeek(p)', next trac' WavPeek(u)

say '-- the accumulated phase at 22050 Hz'
call try 'WavSinOsc(p, 44100, 22050, 1)'
say 'samples 0 to 349:' WavPeak(p, 350)', 350:' WavPeek(p + 350)', 44099:' WavPeek(p + 44099)

say '-- the sweep'
call tone 'WavTestOsc(p, 1, 1)', 139, 136
call tone 'WavTestOsc(p, 7, 1)', 15
call mark p, 44100
call try 'WavTestOsc(p, 44100, 1)'
say 'at 43671:' show(p + 43671, 3) '... 44099:' WavPeek(p + 44099)
say 'largest' WavPeak(p, 43673) '(31999 / 32767)'

say '-- refusals, in the order of the checks; nothing is written'
call mark p, 4
call try 'WavSinOsc(p, 4, 1000)'
call try 'WavSinOsc(p, 4, 1000, 1, "D", 1)'
call try 'WavSinOsc("abc", 0, 0, 2)'
call try 'WavSinOsc(p, 0, 0, 2)'
call try 'WavSinOsc(p, "abc", 0, 2)'
call try 'WavSinOsc(p, -4, 0, 2)'
call try 'WavSinOsc(p, 4, 0.99, 2)'
call try 'WavSinOsc(p, 4, 22050.5, 2)'
call try 'WavSinOsc(p, 4, 1, 1.01)'
call try 'WavSinOsc(p, 4, 22050, -0.01)'
call try 'WavSinOsc(12, 4, 1000, 1)'
call try 'WavSinOsc(p, 60485, 1000, 1)'
call try 'WavTestOsc(p, 4)'
call try 'WavTestOsc(p, 4, 1, 1)'
call try 'WavTestOsc("abc", 0, 2)'
call try 'WavTestOsc(p, 0, 2)'
call try 'WavTestOsc(p, -1, 2)'
call try 'WavTestOsc(p, 4, 2)'
call try 'WavTestOsc(12, 4, 1)'
call try 'WavTestOsc(p, 60485, 1)'
say 'untouched:' show(p, 4)
exit

/* Fills the trac with the marker, writes a tone, and shows the samples
   from first on up to (not including) count. */
tone: procedure expose p marker
  parse arg expr, count, first
  if first = '' then first = 0
  call mark p, count
  call try expr
  if count > first then say '   ' first':' show(p + first, count - first)
  return

/* The shared TRY, with this script's tracs p and t. */
try: procedure expose p t
  return 'TRY'(arg(1), 'p', p, 't', t)

/* The marker in the first n samples of a trac: poked once, then spread by
   an overlapping copy, which repeats its first sample. */
mark: procedure expose marker
  parse arg at, n
  call WavPoke at, (marker + 0.5) / 32767
  if n > 1 then call WavCopyTrac at, at + 1, n - 1
  return
