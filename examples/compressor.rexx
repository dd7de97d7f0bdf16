/* A compressor pass: WavDyn raises quiet half-waves more than loud ones.
   Compresses a sound file of any format (or, without one, a tone one
   second quiet and one second loud), prints the peaks of its quieter and
   louder halves before and after, and writes the result under a new name,
   in the format of its extension (default compressed.wav).
   usage: regina compressor.rexx [in [out]] */
parse arg in out .
if out = '' then out = 'compressed.wav'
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
  in = 'a tone, quiet then loud'
  channels = 1
  n = 2 * 44100
  t.1 = WavAllocTrac(n)
  call WavSinOsc t.1, 44100, 330, 0.03
  call WavSinOsc t.1 + 44100, 44100, 330, 0.3
end
else do
  call newname out, in
  parse value query(in) with channels n options
  do c = 1 to channels
    t.c = WavAllocTrac(n)
  end
  call import in, t.1, t.2, options
end

/* Each half-wave of mean level L (a fraction of full scale) leaves with the
   level L^(1 + ln d): d = 0.5 gives L^0.31, a 20 dB step becomes 6 dB. The
   loudest half-wave must stay below full scale afterwards, or it wraps: for
   a sine, L^(1 + ln d) < 2/pi, which at d = 0.5 means peaks below 0.36. A
   file's quiet half-waves are raised the most, and lowering the input by
   a factor s lowers the output only by s^0.31: a file is first brought to
   a peak of 0.1, which keeps a file of tones, voice or music, and its
   hiss, below full scale (a half-wave far more pointed than a sine's can
   still pass it). */
if peakof() = 0 then call fail in': is silent'
if in \= 'a tone, quiet then loud' then call scale 0.1 / (peakof() + 0.0000005)
half = n % 2
call report in', before'
wrapped = 0
do c = 1 to channels
  call WavDyn t.c, n, 0.5
  wrapped = wrapped + WavOverflows()
end
call report in', after'
if wrapped > 0 then say in': the compressor wrapped' wrapped 'samples around'
call export out, t.1, t.2, n
say 'wrote' out':' n 'frames'
do c = 1 to channels
  call WavDropTrac t.c
end
call WavDropFuncs
exit 0

/* report text: the peaks of the first and the second half, and the step
   between them in dB. */
report:
  first = 0; second = 0
  do rc_ = 1 to channels
    first = max(first, WavPeak(t.rc_, half))
    second = max(second, WavPeak(t.rc_ + half, n - half))
  end
  step = ''
  if first > 0 & second > 0 then
    step = ', step' format(20 * log10(second / first), , 1) 'dB'
  say arg(1)': first half peak' first', second half peak' second || step
  return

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

/* log10(x) of x > 0: x = m * 2**e with m in [1, 2), then the series of
   ln m in (m - 1) / (m + 1). REXX has no mathematical functions. */
log10: procedure
  parse arg x
  e = 0
  do while x >= 2; x = x / 2; e = e + 1; end
  do while x < 1; x = x * 2; e = e - 1; end
  y = (x - 1) / (x + 1); y2 = y * y
  s = 0; t = y; j = 1
  do while abs(t) > 1e-12
    s = s + t / j
    t = t * y2; j = j + 2
  end
  return (e * 0.693147180559945 + 2 * s) / 2.30258509299405
