/* Normalise: scales a sound file of any format (WAV of any kind, FLAC,
   MP3, Ogg, AIFF; any rate and resolution) so that its loudest sample
   reaches a peak given in dBFS (default -1), and writes the result under a
   new name, in the format of its extension, at 16 bits and 44100 Hz. A
   file of more than two channels gives its first two.
   usage: regina normalise.rexx in out [dBFS] */
parse arg in out db .
if out = '' then do
  say 'usage: regina normalise.rexx in out [dBFS]'
  exit 2
end
if db = '' then db = -1
if \datatype(db, 'N') then bad = 1
else bad = db > 0
if bad then do
  say 'the peak is a level in dBFS, 0 or below:' db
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
call newname out, in

parse value query(in) with channels frames options
t.2 = ''                          /* no right trac for a mono file */
do c = 1 to channels
  t.c = WavAllocTrac(frames)
end
call import in, t.1, t.2, options

peak = peakof()
if peak = 0 then call fail in': is silent, there is no peak to scale'
/* WavPeak rounds to six decimals: dividing by the largest value it may
   stand for keeps the result at or below the target, never past full
   scale (where it would wrap around). */
gain = db2lin(db) / (peak + 0.0000005)
left = gain
do while left > 8                 /* WavCopyTrac's gains go up to 9 */
  call scale 8                    /* whole samples times 8 stay exact */
  left = left / 8
end
call scale left

say in': peak' format(lin2db(peak), , 2) 'dBFS, gain' format(lin2db(gain), , 2),
    'dB; now' format(lin2db(peakof()), , 2) 'dBFS'
call export out, t.1, t.2, frames
say 'wrote' out':' frames 'frames'
do c = 1 to channels
  call WavDropTrac t.c
end
call WavDropFuncs
exit 0

/* peakof(): the largest magnitude in every channel, as a fraction. */
peakof:
  most = 0
  do pc = 1 to channels
    most = max(most, WavPeak(t.pc, frames))
  end
  return most

/* scale g: every channel times the factor g. */
scale:
  do sc = 1 to channels
    call WavCopyTrac t.sc, t.sc, frames, arg(1), arg(1), 'LIN'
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

/* 10 ** (db / 20): a level in decibels as a factor. */
db2lin: procedure
  return exp(arg(1) * 0.115129254649702)     /* ln(10) / 20 */

/* 20 * log10(x): a factor as a level in decibels. */
lin2db: procedure
  parse arg x
  if x <= 0 then return '-inf'               /* silence has no level */
  return ln(x) * 8.68588963806504            /* 20 / ln(10) */

/* e ** x: halved until small, the series, then squared back. */
exp: procedure
  parse arg x
  numeric digits 18
  k = 0
  do while abs(x) > 0.5
    x = x / 2
    k = k + 1
  end
  term = 1
  sum = 1
  do i = 1 while abs(term) > 1e-18
    term = term * x / i
    sum = sum + term
  end
  do k
    sum = sum * sum
  end
  numeric digits 9
  return sum + 0

/* The natural logarithm of x > 0: x = m * 2**k with m from 1 to 2, and
   ln(m) = 2 * atanh((m - 1) / (m + 1)). */
ln: procedure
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
  sum = 2 * sum + k * 0.693147180559945309
  numeric digits 9
  return sum + 0
