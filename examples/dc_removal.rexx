/* Removing a DC offset: the mean of each channel of a sound file of any
   format (or, without one, of a tone put a quarter of full scale above
   zero) is measured with WavAvg and moved to 0, and the result is written
   under a new name, in the format of its extension (default
   dc_removed.wav).
   usage: regina dc_removal.rexx [in [out]] */
parse arg in out .
if out = '' then out = 'dc_removed.wav'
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
  in = 'a tone with an offset'
  channels = 1
  n = 44100
  t.1 = WavAllocTrac(n)
  call WavSinOsc t.1, n, 441, 0.5
  /* With a target, WavAvg adds (target - mean) x 32767 to every sample, and
     answers the means it measured before the shift: here the offset is
     put in, a whole number of periods of 441 Hz having a mean of 0. */
  call WavAvg t.1, n, 0.25
end
else do
  call newname out, in
  parse value query(in) with channels n options
  do c = 1 to channels
    t.c = WavAllocTrac(n)
  end
  call import in, t.1, t.2, options
end

/* The shift moves every sample by the mean: a sample on the other side
   of it goes further out, and past full scale it would wrap. Where the
   peak and the offset together pass full scale, the channel is lowered
   first, just enough. */
do c = 1 to channels
  parse value WavAvg(t.c, n) with mean magnitude
  say in', channel' c': mean' mean', mean magnitude' magnitude
  most = WavPeak(t.c, n) + abs(mean) + 0.0000005
  if most > 1 then do
    call WavCopyTrac t.c, t.c, n, 1 / most, 1 / most, 'LIN'
    say in', channel' c': lowered by' format(1 / most, , 6) 'first'
  end
  parse value WavAvg(t.c, n, 0) with mean .
  say in', channel' c': removed an offset of' format(mean * 32767, , 0) 'sample units'
  parse value WavAvg(t.c, n) with mean magnitude
  say in', channel' c': now mean' mean', mean magnitude' magnitude
end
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
