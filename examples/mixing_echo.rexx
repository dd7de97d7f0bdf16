/* A mixing echo, as SoX's echo effect gives: the sound as it was, plus
   copies of it that repeat after a delay, each one quieter by the decay
   factor. WavEco cannot do this (it replaces the sound after the delay);
   WavReverb with one tap per repeat adds the copies to the dry sound. The
   file grows by the time the last repeat needs to die away.
   The input must be 16 or 8 bits at 44100 Hz, mono or stereo.
   usage: regina mixing_echo.rexx in.wav out.wav [delay_ms [decay [repeats]]]
   (defaults: 250 ms, 0.5, 3 repeats) */
parse arg in out delay_ms decay repeats .
if out = '' then do
  say 'usage: regina mixing_echo.rexx in.wav out.wav [delay_ms [decay [repeats]]]'
  exit 2
end
if delay_ms = '' then delay_ms = 250
if decay = '' then decay = 0.5
if repeats = '' then repeats = 3
if \datatype(delay_ms, 'N') | \datatype(decay, 'N') | \datatype(repeats, 'W') then do
  say 'the delay (ms) and the decay are numbers, the repeats a whole number'
  exit 2
end
if delay_ms <= 0 | abs(decay) >= 1 | repeats < 1 | repeats > 256 then do
  say 'the delay must be above 0 ms, the decay between -1 and 1,',
      'the repeats from 1 to 256'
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

/* Delays are counted in samples, and must be whole numbers. */
delay = format(delay_ms * 44.1, , 0)
n = frames + repeats * delay           /* room for the last repeat */
do c = 1 to channels
  t.c = WavAllocTrac(n)                /* all zero beyond the file */
end
if channels = 1 then status = WavReadMono(in, t.1)
else status = WavReadStereo(in, t.1, t.2)
if status \= 0 then do
  say 'cannot read' in', status' status
  exit 1
end

/* Overload wraps around instead of clipping: first leave room for the
   loudest possible sum of the sound and all its repeats ... */
before = peakof()
sum = 0
do k = 0 to repeats
  sum = sum + abs(decay) ** k
end
call scale 1 / sum

/* ... one tap a repeat: the delays and the amplitudes, as two stems
   (element 0 is the count) ... */
tapdelay.0 = repeats
tapgain.0 = repeats
do k = 1 to repeats
  tapdelay.k = k * delay
  tapgain.k = decay ** k
end
do c = 1 to channels
  call WavReverb t.c, n, 'tapdelay.', 'tapgain.'
end

/* ... then bring the loudest sample back to the input's peak. */
gain = min(9, before / (peakof() + 0.0000005))
call scale gain
say repeats 'repeats every' delay 'samples, decay' decay', peak',
    before 'before and' peakof() 'after'

if channels = 1 then status = WavWriteMono(out, t.1, n)
else status = WavWriteStereo(out, t.1, t.2, n)
if status \= 0 then do
  say 'cannot write' out', status' status
  exit 1
end
do c = 1 to channels
  call WavDropTrac t.c
end
call WavDropFuncs
exit 0

/* The largest magnitude in every channel, as a fraction of full scale. */
peakof:
  p = 0
  do c = 1 to channels
    p = max(p, WavPeak(t.c, n))
  end
  return p

/* Every channel times the factor g. */
scale:
  do c = 1 to channels
    call WavCopyTrac t.c, t.c, n, arg(1), arg(1), 'LIN'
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
