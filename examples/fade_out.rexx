/* A fade-out: the last second of a sound file of any format (or, without
   one, of a three-second 440 Hz tone) falls linearly to silence, in place,
   and the result is written under a new name, in the format of its
   extension (default fade_out.wav). A file shorter than a second fades
   over its whole length. A fade only lowers: it cannot overload.
   usage: regina fade_out.rexx [in [out]] */
parse arg in out .
if out = '' then out = 'fade_out.wav'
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
  in = 'a 440 Hz tone'
  channels = 1
  n = 3 * 44100
  t.1 = WavAllocTrac(n)
  call WavSinOsc t.1, n, 440, 0.8
end
else do
  call newname out, in
  parse value query(in) with channels n options
  do c = 1 to channels
    t.c = WavAllocTrac(n)
  end
  call import in, t.1, t.2, options
end

/* Source and destination are the same run: each sample is read, scaled by
   the running gain (1 down towards 0) and written back. A LOG envelope
   would make the fall sound more even to the ear. */
fade = min(44100, n)
tenth = max(1, fade % 10)
do c = 1 to channels
  start = t.c + n - fade
  call WavCopyTrac start, start, fade, 1, 0, 'LIN'
end
before = 0; last = 0
do c = 1 to channels
  if n > fade then before = max(before, WavPeak(t.c, n - fade))
  last = max(last, WavPeak(t.c + n - tenth, tenth))
end
if n > fade then say in': peak before the fade' before', in its last tenth' last
else say in': faded over its whole length; peak in its last tenth' last
call export out, t.1, t.2, n
say 'wrote' out':' n 'frames'
do c = 1 to channels
  call WavDropTrac t.c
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
