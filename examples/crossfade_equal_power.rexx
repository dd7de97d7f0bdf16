/* An equal-power cross-fade of two sound files: the end of the first fades
   out along a quarter cosine while the start of the second fades in along
   a quarter sine, so that the two gains' squares add up to 1 and the
   loudness of unrelated material holds steady through the overlap (a
   linear fade, as in crossfade.rexx, dips by 3 dB in the middle).
   WavCopyTrac's envelopes are straight lines or a fixed curve, so the
   curves are laid down as 32 short straight pieces, each one starting
   where the last ended. The files may be of any format, rate and
   resolution; a mono file joins a stereo one in both channels. The result
   is written under a new name, in the format of its extension. Where both
   files are loud in the overlap their sum could pass full scale, so both
   are first lowered just enough, if need be.
   usage: regina crossfade_equal_power.rexx first second out [seconds]
   (default overlap: 1 second) */
parse arg first second out seconds .
if out = '' then do
  say 'usage: regina crossfade_equal_power.rexx first second out [seconds]'
  exit 2
end
if seconds = '' then seconds = 1
if \datatype(seconds, 'N') then seconds = 0
if seconds <= 0 then do
  say 'the overlap is a number of seconds above 0:' seconds
  exit 2
end

loaded = RxFuncAdd('WavLoadFuncs', 'Ondul', 'WavLoadFuncs')
if loaded \= 0 & loaded \= 10 then do   /* 10: registered before */
  say 'cannot load Ondul (RxFuncAdd answered' loaded'): is libOndul.so',
      'on LD_LIBRARY_PATH?'
  exit 1
end
call WavLoadFuncs
signal on syntax
call newname out, first, second

parse value query(first) with ca na oa
parse value query(second) with cb nb ob
channels = max(ca, cb)                  /* a mono file fills both tracs */
m = format(seconds * 44100, , 0)        /* the overlap, in samples */
if m > min(na, nb) then
  call fail 'an overlap of' m 'samples is longer than' first '('na')',
            'or' second '('nb')'
total = na + nb - m
a.2 = ''; b.2 = ''; o.2 = ''
do c = 1 to channels
  a.c = WavAllocTrac(na)
  b.c = WavAllocTrac(nb)
  o.c = WavAllocTrac(total)
end
call import first, a.1, a.2, oa
call import second, b.1, b.2, ob

/* In the overlap the gains are cos x and sin x: the sum of two samples
   a and b is at most sqrt(a**2 + b**2), which passes full scale where
   both files are loud. Lowering both by that bound for their peaks in the
   overlap makes an overload impossible. */
peak_a = 0; peak_b = 0
at = na - m                             /* where the overlap starts in out */
do c = 1 to channels
  peak_a = max(peak_a, WavPeak(a.c + at, m))
  peak_b = max(peak_b, WavPeak(b.c, m))
end
most = sqrt(peak_a ** 2 + peak_b ** 2) + 0.0000005
if most > 1 then do
  say 'lowering both by' format(20 * log10(most), , 2) 'dB, so that the overlap cannot overload'
  do c = 1 to channels
    call WavCopyTrac a.c, a.c, na, 1 / most, 1 / most, 'LIN'
    call WavCopyTrac b.c, b.c, nb, 1 / most, 1 / most, 'LIN'
  end
end

pieces = min(32, m)
do c = 1 to channels
  call WavCopyTrac a.c, o.c, at                    /* the first, as it is */
  do k = 0 to pieces - 1
    from = k * m % pieces
    to = (k + 1) * m % pieces
    call WavCopyTrac a.c + at + from, o.c + at + from, to - from,,
                     qcos(from / m), qcos(to / m), 'LIN'
    call WavCopyTrac b.c + from, o.c + at + from, to - from,,
                     qcos(1 - from / m), qcos(1 - to / m), 'LIN', 'MIX'
  end
  call WavCopyTrac b.c + m, o.c + na, nb - m       /* the second, as it is */
end
say 'overlap of' m 'samples from sample' at', each side at its middle',
    format(20 * log10(qcos(0.5)), , 2) 'dB'
call export out, o.1, o.2, total
say 'wrote' out':' total 'frames'
do c = 1 to channels
  call WavDropTrac a.c
  call WavDropTrac b.c
  call WavDropTrac o.c
end
call WavDropFuncs
exit 0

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

/* qcos(f): the cosine of f quarter turns (f from 0 to 1 runs from 1 down
   to 0; qcos(1 - f) is the matching sine). */
qcos: procedure
  numeric digits 18
  x = arg(1) * 1.57079632679489662
  term = 1
  sum = 1
  do i = 2 by 2 while abs(term) > 1e-18
    term = -term * x * x / (i * (i - 1))
    sum = sum + term
  end
  numeric digits 9
  return sum + 0

/* sqrt(x) of x >= 0, by Newton's steps. */
sqrt: procedure
  parse arg x
  if x = 0 then return 0
  numeric digits 18
  r = max(x, 1)
  do 200 until abs(r - previous) < 1e-15
    previous = r
    r = (r + x / r) / 2
  end
  numeric digits 9
  return r + 0

/* log10(x) of x > 0, as 20 * log10 gives decibels. */
log10: procedure
  parse arg x
  numeric digits 18
  k = 0
  do while x >= 2
    x = x / 2
    k = k + 1
  end
  do while x < 1
    x = x * 2
    k = k - 1
  end
  y = (x - 1) / (x + 1)
  term = y
  sum = 0
  do i = 1 by 2 while abs(term) > 1e-18
    sum = sum + term / i
    term = term * y * y
  end
  sum = (2 * sum + k * 0.693147180559945309) / 2.30258509299404568
  numeric digits 9
  return sum + 0
