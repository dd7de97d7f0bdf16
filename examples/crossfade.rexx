/* A linear cross-fade of two sound files of any format (or, without them,
   two seconds of a 440 Hz tone and two of a 660 Hz tone), overlapping for
   half a second in which the first falls as the second rises. The gains
   add up to 1 at every sample, so the result cannot overload. A mono file
   joins a stereo one in both channels; the result is written under a new
   name, in the format of its extension (default crossfade.wav).
   usage: regina crossfade.rexx [first second [out]] */
parse arg first second out .
if first \= '' & second = '' then do
  say 'usage: regina crossfade.rexx [first second [out]]'
  exit 2
end
if out = '' then out = 'crossfade.wav'
loaded = RxFuncAdd('WavLoadFuncs', 'Ondul', 'WavLoadFuncs')
if loaded \= 0 & loaded \= 10 then do   /* 10: registered before */
  say 'cannot load Ondul (RxFuncAdd answered' loaded'): is libOndul.so',
      'on LD_LIBRARY_PATH?'
  exit 1
end
call WavLoadFuncs
signal on syntax

a.2 = ''; b.2 = ''; o.2 = ''
if first = '' then do
  first = 'a 440 Hz tone'; second = 'a 660 Hz tone'
  channels = 1
  na = 2 * 44100; nb = na
  a.1 = WavAllocTrac(na)
  b.1 = WavAllocTrac(nb)
  call WavSinOsc a.1, na, 440, 0.5
  call WavSinOsc b.1, nb, 660, 0.5
end
else do
  call newname out, first, second
  parse value query(first) with ca na oa
  parse value query(second) with cb nb ob
  channels = max(ca, cb)                /* a mono file fills both tracs */
  do c = 1 to channels
    a.c = WavAllocTrac(na)
    b.c = WavAllocTrac(nb)
  end
  call import first, a.1, a.2, oa
  call import second, b.1, b.2, ob
end
overlap = min(44100 % 2, na, nb)
total = na + nb - overlap
do c = 1 to channels
  o.c = WavAllocTrac(total)
  /* a up to the overlap as it is, then its end fading out ... */
  call WavCopyTrac a.c, o.c, na - overlap
  at = o.c + na - overlap
  call WavCopyTrac a.c + na - overlap, at, overlap, 1, 0, 'LIN'
  /* ... with the start of b fading in, added on top ... */
  call WavCopyTrac b.c, at, overlap, 0, 1, 'LIN', 'MIX'
  /* ... and the rest of b as it is. */
  call WavCopyTrac b.c + overlap, at + overlap, nb - overlap
end
say first 'then' second': peak in the overlap' WavPeak(o.1 + na - overlap, overlap)',',
    'before it' WavPeak(o.1, max(1, na - overlap))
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
