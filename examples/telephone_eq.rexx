/* A telephone voice with the graphic equaliser: of the 11 octave bands only
   320 Hz to 5120 Hz pass, the octaves on either side at a third of their
   level, the rest not at all. Equalises a sound file of any format, rate
   and resolution (or, without one, two seconds of white noise), puts the
   result back in time with the input, and writes it under a new name, in
   the format of its extension (default telephone.wav).
   usage: regina telephone_eq.rexx [in [out]] */
parse arg in out .
if out = '' then out = 'telephone.wav'
loaded = RxFuncAdd('WavLoadFuncs', 'Ondul', 'WavLoadFuncs')
if loaded \= 0 & loaded \= 10 then do   /* 10: registered before */
  say 'cannot load Ondul (RxFuncAdd answered' loaded'): is libOndul.so',
      'on LD_LIBRARY_PATH?'
  exit 1
end
call WavLoadFuncs
signal on syntax

t.2 = ''
if in = '' then do
  in = 'white noise'
  channels = 1
  n = 2 * 44100
  t.1 = WavAllocTrac(n)
  call WavWhiteNoiseOsc t.1, n, 0.5
  call WavAvg t.1, n, 0                 /* the noise is drawn from 0 up */
end
else do
  call newname out, in
  parse value query(in) with channels n options
  do c = 1 to channels
    t.c = WavAllocTrac(n)
  end
  call import in, t.1, t.2, options
end

/* One gain per octave, lowest first: 10-20 Hz, 20-40 Hz, ... 10240-22050 Hz.
   The count of elements alone sets the layout (11: octaves). */
g.0 = 11
do k = 1 to 11
  g.k = 0
end
g.5 = 0.33
do k = 6 to 9
  g.k = 1
end
g.10 = 0.33

/* The equaliser adds up its taps' products and wraps what passes full
   scale. No output can be larger than the input's peak times the sum of
   the taps' magnitudes (measured here on an impulse): lower the input by
   that much first, where need be, and raise the result afterwards. */
before = peakof()
if before = 0 then call fail in': is silent'
most = before * taps() + 0.0000005
if most > 1 then call scale 1 / most
do c = 1 to channels
  call WavGraphEQ t.c, n, 'g'
end

/* The filter has 32 x 12 + 1 taps and comes out half of them late: move the
   result back by that much and silence what is left at the end. */
delay = 16 * (g.0 + 1)
do c = 1 to channels
  call WavCopyTrac t.c + delay, t.c, n - delay
  call WavMute t.c + n - delay, delay
end
after = peakof()
if after > 0 then call scale min(9, before / (after + 0.0000005))
say in': peak' before 'before,' peakof() 'after; delay' delay 'samples',
    '('format(delay / 44.1, , 1) 'ms) taken back'
call export out, t.1, t.2, n
say 'wrote' out':' n 'frames'
do c = 1 to channels
  call WavDropTrac t.c
end
call WavDropFuncs
exit 0

/* taps(): the sum of the magnitudes of the equaliser's taps for the stem
   g., from its answer to an impulse of 10000. */
taps: procedure expose g.
  length = 32 * (g.0 + 1) + 1
  p = WavAllocTrac(length)
  call WavPoke p, 10000.5 / 32767
  call WavGraphEQ p, length, 'g'
  sum = 0
  do i = 0 to length - 1
    sum = sum + abs(WavPeek(p + i))
  end
  call WavDropTrac p
  return sum / 10000

/* peakof(): the largest magnitude in every channel, as a fraction. */
peakof:
  most = 0
  do pc = 1 to channels
    most = max(most, WavPeak(t.pc, n))
  end
  return most

/* scale g: every channel times the factor g. */
scale:
  do sc = 1 to channels
    call WavCopyTrac t.sc, t.sc, n, arg(1), arg(1), 'LIN'
  end
  return

syntax:
  say 'error' rc 'in line' sigl':' strip(sourceline(sigl))
  exit 1

/* fail message: says it and ends the script. */
fail:
  say arg(1)
  exit 1

/* query(file): "channels frames options" for a sound file of any format:
   the channels the import gives (1 or 2), the frames at 44100 Hz and the
   import option that chooses the channels. Ends the script, naming the
   file, when the file cannot be read. */
query: procedure
  parse arg file
  info = WavQueryAudio(file)
  if words(info) \= 7 then call fail file': not a sound file that can be read'
  parse var info channels rate . . frames container encoding
  say file':' channels 'channel(s),' rate 'Hz,' container encoding',',
      frames 'frames at 44100 Hz'
  if frames < 1 then call fail file': holds no samples'
  options = ''
  if channels > 2 then do
    say file': taking its channels 1 and 2 (front left and right)'
    options = 'CHANNELS=1,2'
    channels = 2
  end
  return channels frames options

/* import file, left, right, options: the file into one trac (right '') or
   two, at 16 bits and 44100 Hz. */
import: procedure
  parse arg file, left, right, options
  if WavImport(file, left, right, options) < 0 then
    call fail file': the import failed'
  return

/* export file, left, right, frames: one trac (right '') or two, in the
   format that the file name's extension names. */
export: procedure
  parse arg file, left, right, frames
  if WavExport(file, left, right, frames) \= 0 then
    call fail file': cannot write it'
  return

/* newname out, in ...: ends the script when the output names one of the
   input files (the paths resolved, links followed). */
newname: procedure
  parse arg out
  there = stream(out, 'c', 'query exists')
  do i = 2 to arg()
    if there \= '' & there = stream(arg(i), 'c', 'query exists') then
      call fail out': is the input file' arg(i)'; give the output a name of its own'
  end
  return
