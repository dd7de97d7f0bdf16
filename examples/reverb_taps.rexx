/* A multi-tap reverb: 24 reflections, their delays and amplitudes given to
   WavReverb in two stems, added to a sound file of any format (or,
   without one, to a short 600 Hz burst). The result is longer by the last
   reflection's delay, and written under a new name, in the format of its
   extension (default reverb.wav).
   usage: regina reverb_taps.rexx [in [out]] */
parse arg in out .
if out = '' then out = 'reverb.wav'
loaded = RxFuncAdd('WavLoadFuncs', 'Ondul', 'WavLoadFuncs')
if loaded \= 0 & loaded \= 10 then do   /* 10: registered before */
  say 'cannot load Ondul (RxFuncAdd answered' loaded'): is libOndul.so',
      'on LD_LIBRARY_PATH?'
  exit 1
end
call WavLoadFuncs
signal on syntax

/* Element 0 of each stem holds the count, elements 1 to 24 the taps: delays
   in samples (here 23 ms apart, a little irregular, so that the echoes do
   not ring at one pitch) and amplitudes falling by 1.5 dB per reflection.
   Every tap reads the dry signal, so nothing feeds back: the copies add up
   once. */
delay.0 = 24
amplitude.0 = 24
sum = 1                                 /* the dry sound's gain, and ... */
do i = 1 to 24
  delay.i = i * 1014 + (i * 37) // 101
  amplitude.i = 0.5 * 0.84 ** i
  if i // 2 = 0 then amplitude.i = -amplitude.i
  sum = sum + abs(amplitude.i)          /* ... every tap's */
end
say 'last reflection after' format(delay.24 / 44.1, , 0) 'ms'

t.2 = ''
if in = '' then do
  in = 'a 600 Hz burst'
  channels = 1
  frames = 4410                         /* 0.1 s */
  n = frames + delay.24
  t.1 = WavAllocTrac(n)
  call WavSinOsc t.1, frames, 600, 0.5
  call WavMute t.1 + frames, n - frames /* after its zero crossing */
end
else do
  call newname out, in
  parse value query(in) with channels frames options
  n = frames + delay.24                 /* room for the last reflection */
  do c = 1 to channels
    t.c = WavAllocTrac(n)               /* all zero beyond the file */
  end
  call import in, t.1, t.2, options
end

/* The sum of the sound and all its reflections wraps where it passes full
   scale: it cannot be more than the peak times the sum of the gains'
   magnitudes, so the input is lowered by that much first where need be,
   and the result raised back to the input's peak at most. */
before = peakof()
if before = 0 then call fail in': is silent'
most = before * sum + 0.0000005
if most > 1 then call scale 1 / most
do c = 1 to channels
  call WavReverb t.c, n, 'delay', 'amplitude'
end
call scale min(9, before / (peakof() + 0.0000005))
tail = 0
do c = 1 to channels
  tail = max(tail, WavPeak(t.c + frames, n - frames))
end
say in': peak' before 'before,' peakof() 'after; the tail after the sound' tail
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
