/* An equal-power cross-fade of two files: the end of the first fades out
   along a quarter cosine while the start of the second fades in along a
   quarter sine, so that the two gains' squares add up to 1 and the loudness
   of unrelated material holds steady through the overlap (a linear fade,
   as in crossfade.rexx, dips by 3 dB in the middle). WavCopyTrac's
   envelopes are straight lines or a fixed curve, so the curves are laid
   down as 32 short straight pieces, each one starting where the last
   ended. Both files must be 16 or 8 bits at 44100 Hz, with the same number
   of channels.
   usage: regina crossfade_equal_power.rexx first.wav second.wav out.wav [seconds]
   (default overlap: 1 second) */
parse arg first second out seconds .
if out = '' then do
  say 'usage: regina crossfade_equal_power.rexx first.wav second.wav out.wav [seconds]'
  exit 2
end
if seconds = '' then seconds = 1
if \datatype(seconds, 'N') then seconds = 0
if seconds <= 0 then do
  say 'the overlap is a number of seconds above 0'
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

do f = 1 to 2
  file = word(first second, f)
  why = checkwav(file)
  if why \= '' then do
    say file':' why
    say 'convert it first: sox' file '-t wavpcm -b 16 -r 44100 converted.wav'
    exit 1
  end
end
parse value WavQueryFile(first) with channels . . na
parse value WavQueryFile(second) with channels_b . . nb
if channels_b \= channels then do
  say 'the files have' channels 'and' channels_b 'channels; convert one with sox -c'
  exit 1
end
m = format(seconds * 44100, , 0)        /* the overlap, in samples */
if m > min(na, nb) then do
  say 'an overlap of' m 'samples is longer than a file ('na' and' nb')'
  exit 1
end
total = na + nb - m
do c = 1 to channels
  a.c = WavAllocTrac(na)
  b.c = WavAllocTrac(nb)
  o.c = WavAllocTrac(total)
end
call readwav first, 'a.'
call readwav second, 'b.'

at = na - m                             /* where the overlap starts in out */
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

if channels = 1 then status = WavWriteMono(out, o.1, total)
else status = WavWriteStereo(out, o.1, o.2, total)
if status \= 0 then do
  say 'cannot write' out', status' status
  exit 1
end
say 'wrote' total 'frames to' out
do c = 1 to channels
  call WavDropTrac a.c
  call WavDropTrac b.c
  call WavDropTrac o.c
end
call WavDropFuncs
exit 0

/* readwav file, stem: the file into the tracs stem.1 (and stem.2). */
readwav:
  parse arg file, stem
  if channels = 1 then status = WavReadMono(file, value(stem'1'))
  else status = WavReadStereo(file, value(stem'1'), value(stem'2'))
  if status \= 0 then do
    say 'cannot read' file', status' status
    exit 1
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
