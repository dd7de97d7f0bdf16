/* A spectral gate takes the hiss off a recording: every frequency bin that
   lies below the threshold (in millionths of full scale, default 1) is
   silenced frame by frame with WavVocoder, and the result is written
   under a new name, in the format of its extension. The recording may be
   a sound file of any format, rate and resolution (mono or stereo; of more
   channels the first two). Given no arguments, the script makes its own
   recording first: a noisy 880 Hz tone in hiss_demo_noisy.wav, gated into
   hiss_demo_clean.wav.
   usage: regina hiss_gate.rexx [noisy clean [threshold]] */
parse arg noisy clean threshold .
if noisy \= '' & clean = '' then do
  say 'usage: regina hiss_gate.rexx [noisy clean [threshold]]'
  exit 2
end
if threshold = '' then threshold = 1
if \datatype(threshold, 'N') then threshold = -1
if threshold < 0 | threshold > 1000000 then do
  say 'the threshold is in millionths of full scale, 0 to 1000000:' threshold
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

if noisy = '' then do
  noisy = 'hiss_demo_noisy.wav'
  clean = 'hiss_demo_clean.wav'
  call demo noisy
end
call newname clean, noisy

parse value query(noisy) with channels n options
/* WavVocoder's frames start every 410 samples and read 4096 each: for a
   length n there are F = 10 n % 4096 frames, and both tracs are read or
   written over 410 (F - 1) + 4096 samples from their pointers, past n.
   A trac of n samples holds n + 16384; from about 13 million samples on
   (4 minutes 55 seconds) that is too few, so both tracs are made that
   long. */
numeric digits 12                       /* 10 n has ten digits past 99999999 */
f = 10 * n % 4096
if f >= 1 then span = 410 * (f - 1) + 4096
else span = n
numeric digits 9
size = max(n, span)
in.2 = ''; out.2 = ''
do c = 1 to channels
  in.c = WavAllocTrac(size)             /* all zero beyond the recording */
  out.c = WavAllocTrac(size)
end
call import noisy, in.1, in.2, options
before = 0
do c = 1 to channels
  before = max(before, WavPeak(in.c, n))
end
if before = 0 then call fail noisy': is silent'
floor = quietest('in.')

/* The gate gives about 3.94 times its input (3.9377 to 3.9440, by the
   position in the hop), added into the destination with wrap-around: the
   input goes in at half of 1 / 3.94, so that nothing can pass full scale,
   and the result is raised afterwards to the recording's peak at most. */
do c = 1 to channels
  call WavCopyTrac in.c, in.c, n, 0.5 / 3.94, 0.5 / 3.94, 'LIN'
  call WavVocoder in.c, out.c, n, threshold
end
after = 0
do c = 1 to channels
  after = max(after, WavPeak(out.c, n))
end
if after > 0 then do
  gain = min(2, before / (after + 0.0000005))
  do c = 1 to channels
    call WavCopyTrac out.c, out.c, n, gain, gain, 'LIN'
  end
end
say noisy': gated at' threshold 'millionths of full scale; its quietest tenth',
    'of a second, mean magnitude' format(floor, , 6) 'before,' format(quietest('out.'), , 6) 'after'
call export clean, out.1, out.2, n
say 'wrote' clean':' n 'frames'
do c = 1 to channels
  call WavDropTrac in.c
  call WavDropTrac out.c
end
call WavDropFuncs
exit 0

/* quietest(stem): the least mean magnitude of the tracs stem.1 (and
   stem.2) in any tenth of a second of the n samples, as a fraction of full
   scale: the level of the hiss where nothing else sounds. The first and
   the last 4096 samples are left out where the recording is long enough:
   fewer frames overlap there, and the gate's output is lower. */
quietest:
  first = 0; last = n
  if n >= 2 * 4096 + 4410 then do
    first = 4096; last = n - 4096
  end
  least = 1
  do at = first to max(first, last - 4410) by 4410
    sum = 0
    do lc = 1 to channels
      sum = sum + word(WavAvg(value(arg(1) || lc) + at, min(4410, last - first)), 2)
    end
    least = min(least, sum / channels)
  end
  return least

/* demo file: two seconds of a mono recording, a 0.5 tone of 880 Hz in the
   first, in hiss throughout. The noise generator draws from 0 up, so its
   mean is taken off before it is added. */
demo: procedure
  parse arg file
  n = 2 * 44100
  p = WavAllocTrac(n)
  hiss = WavAllocTrac(n)
  call WavSinOsc p, 44100, 880, 0.5
  call WavMute p + 44100, n - 44100     /* the tone ends on its zero crossing */
  call WavWhiteNoiseOsc hiss, n, 0.1
  call WavAvg hiss, n, 0
  call WavCopyTrac hiss, p, n, 1, 1, 'COST', 'MIX'
  call export file, p, '', n
  say 'wrote' file': a noisy 880 Hz tone to gate'
  call WavDropTrac hiss
  call WavDropTrac p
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
