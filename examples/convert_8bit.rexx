/* Converts a WAV file of any kind (8-bit, 24-bit, float, any rate, with
   any chunks) into a plain 16-bit 44100 Hz WAV file, the kind the
   fixed-header readers (WavReadMono, WavReadStereo) read as it is.
   usage: regina convert_8bit.rexx IN OUT.wav

   The import centres 8-bit samples: a byte b becomes (b - 128) * 256, and
   8-bit silence (128) becomes 0. The fixed-header readers take the same
   byte as b * 128, with silence at 16384: a constant offset of half full
   scale and half the swing that 16 bits allow (the guide's guard lets
   8-bit files through to them, for scripts that only copy). Any other
   rate is resampled to 44100 Hz, and deeper samples are dithered to 16
   bits; a file of more than two channels gives its first two. The output
   is a WAV file whatever its name says. */
parse arg in out .
if out = '' then do
  say 'usage: regina convert_8bit.rexx IN OUT.wav'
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

parse value query(in) with channels n options
t.2 = ''
do c = 1 to channels
  t.c = WavAllocTrac(n)
end
call import in, t.1, t.2, options
if WavExport(out, t.1, t.2, n, 'WAV') \= 0 then call fail out': cannot write it'
parse value WavAvg(t.1, n) with mean .      /* 8-bit files: centred, about 0 */
say 'wrote' out':' channels 'channel(s) of 16 bits at 44100 Hz,' n 'frames,',
    'peak' format(peakof(), , 4)', mean' format(mean, , 4, 0)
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
