/* Normalise: scales a WAV file so that its loudest sample reaches a peak
   given in dBFS (default -1), and writes the result to a new file. The
   input must be 16 or 8 bits at 44100 Hz, mono or stereo; convert anything
   else first with: sox in.xxx -t wavpcm -b 16 -r 44100 in.wav
   usage: regina normalise.rexx in.wav out.wav [dBFS] */
parse arg in out db .
if out = '' then do
  say 'usage: regina normalise.rexx in.wav out.wav [dBFS]'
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

why = checkwav(in)
if why \= '' then do
  say in':' why
  say 'convert it first: sox' in '-t wavpcm -b 16 -r 44100 converted.wav'
  exit 1
end
parse value WavQueryFile(in) with channels . . frames
do c = 1 to channels
  t.c = WavAllocTrac(frames)
end
if channels = 1 then status = WavReadMono(in, t.1)
else status = WavReadStereo(in, t.1, t.2)
if status \= 0 then do
  say 'cannot read' in', status' status
  exit 1
end

peak = 0
do c = 1 to channels
  peak = max(peak, WavPeak(t.c, frames))
end
if peak = 0 then do
  say in 'is silent: there is no peak to scale'
  exit 1
end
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

now = 0
do c = 1 to channels
  now = max(now, WavPeak(t.c, frames))
end
say 'peak' format(lin2db(peak), , 2) 'dBFS, gain' format(lin2db(gain), , 2),
    'dB, now' format(lin2db(now), , 2) 'dBFS'
if channels = 1 then status = WavWriteMono(out, t.1, frames)
else status = WavWriteStereo(out, t.1, t.2, frames)
if status \= 0 then do
  say 'cannot write' out', status' status
  exit 1
end
do c = 1 to channels
  call WavDropTrac t.c
end
call WavDropFuncs
exit 0

/* Every channel times the factor g. */
scale:
  do c = 1 to channels
    call WavCopyTrac t.c, t.c, frames, arg(1), arg(1), 'LIN'
  end
  return

syntax:
  say 'error' rc 'in line' sigl':' strip(sourceline(sigl))
  exit 1

/* checkwav(file): '' when WavReadStereo and WavReadMono read the file as it
   is, else the reason it must be converted first. */
checkwav: procedure
  parse arg file
  info = WavQueryFile(file)
  if words(info) \= 4 then return 'not a WAV file the readers take ('info')'
  parse var info channels rate bits frames
  if bits \= 16 & bits \= 8 then return bits 'bits a sample, not 16 or 8'
  if rate \= 44100 then return rate 'Hz, not 44100'
  if channels \= 1 & channels \= 2 then return channels 'channels, not 1 or 2'
  if frames < 1 then return 'no samples'
  extra = stream(file, 'c', 'query size') - 44 - frames * channels * bits % 8
  if extra < 0 | extra > 1 then
    return 'the data does not follow a plain 44-byte header'
  return ''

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
