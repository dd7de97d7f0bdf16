/* A mixing echo, as SoX's echo effect gives: the sound as it was, plus
   copies of it that repeat after a delay, each one quieter by the decay
   factor. WavEco cannot do this (it replaces the sound after the delay);
   WavReverb with one tap per repeat adds the copies to the dry sound. The
   output is longer by the time the last repeat needs to die away. Reads
   a sound file of any format; writes the result under a new name, in the
   format of its extension.
   usage: regina mixing_echo.rexx in out [delay_ms [decay [repeats]]]
   (defaults: 250 ms, 0.5, 3 repeats) */
parse arg in out delay_ms decay repeats .
if out = '' then do
  say 'usage: regina mixing_echo.rexx in out [delay_ms [decay [repeats]]]'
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
call newname out, in

parse value query(in) with channels frames options
/* Delays are counted in samples, and must be whole numbers. */
delay = format(delay_ms * 44.1, , 0)
n = frames + repeats * delay           /* room for the last repeat */
t.2 = ''
do c = 1 to channels
  t.c = WavAllocTrac(n)                /* all zero beyond the file */
end
call import in, t.1, t.2, options

/* Overload wraps around instead of clipping: first leave room for the
   loudest possible sum of the sound and all its repeats ... */
before = peakof()
if before = 0 then call fail in': is silent'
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
say in':' repeats 'repeats every' delay 'samples, decay' decay', peak',
    before 'before and' peakof() 'after'
call export out, t.1, t.2, n
say 'wrote' out':' n 'frames'
do c = 1 to channels
  call WavDropTrac t.c
end
call WavDropFuncs
exit 0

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
