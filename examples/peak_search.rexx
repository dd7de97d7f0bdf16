/* A peak search: WavPeak measures the loudest sample of each channel of a
   sound file of any format (or, without one, of a trac of quiet noise with
   two loud clicks in it), and WavSeek, with a limit of half of it, finds
   the first sample louder than that; searching on from there finds the
   next, up to ten places in each channel.
   usage: regina peak_search.rexx [in] */
parse arg in .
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
  in = 'noise with two clicks'
  channels = 1
  n = 44100
  t.1 = WavAllocTrac(n)
  call WavWhiteNoiseOsc t.1, n, 0.05    /* 0 to 1638: quiet */
  call WavPoke t.1 + 12345, -0.9        /* the clicks */
  call WavPoke t.1 + 30000, 0.8
end
else do
  parse value query(in) with channels n options
  do c = 1 to channels
    t.c = WavAllocTrac(n)
  end
  call import in, t.1, t.2, options
end

do c = 1 to channels
  p = t.c
  peak = WavPeak(p, n)
  say in', channel' c': loudest sample' peak 'of full scale'
  if peak = 0 then iterate
  /* WavSeek answers the SamplePointer just after the first sample whose
     magnitude lies above the limit, or p + n when there is none. The limit
     is half the peak, 6 dB below it. */
  limit = format(peak / 2, , 6)
  level = trunc(limit * 32767)          /* the limit in sample units */
  from = p
  found = 0
  do while from < p + n & found < 10
    after = WavSeek(from, p + n - from, limit)
    at = after - 1
    if abs(WavPeek(at)) <= level then leave /* none: WavSeek answered p + n */
    found = found + 1
    say in', channel' c': above' limit 'at sample' at - p,
        '('format((at - p) / 44100, , 3) 's):' WavPeek(at)
    from = after
  end
end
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
