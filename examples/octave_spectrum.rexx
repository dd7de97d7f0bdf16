/* Draws the octave spectrum of a sound file of any format, rate and
   resolution as an SVG bar chart (default spectrum.svg) that any browser
   opens, and prints the levels.
   usage: regina octave_spectrum.rexx IN [OUT.svg [START]]

   The file is imported at 44100 Hz (so that the bands are where their
   labels say, whatever the file's rate). WavAnalyze with OTTAVE measures
   the 8192 samples from sample START (0 by default; about 0.19 s at
   44100 Hz) into a stem of 11 octave bands, 0-20 Hz up to 10240-20480 Hz.
   Each element is the sum of the bin magnitudes of its band divided by the
   square root of their count, in sample units: a full-scale sine exactly
   on a bin of a band of c bins shows 32767 / sqrt(c). The chart gives it in
   dB against 32767. The block is taken as it is, with no window: a tone
   between bins leaks into the bands around it. Stereo files are shown as
   the power mean of the two channels (of more channels, the first two).
   A file shorter than the block is padded with silence. */
parse arg in out start .
if in = '' then do
  say 'usage: octave_spectrum.rexx IN [OUT.svg [START]]'
  exit 1
end
if out = '' then out = 'spectrum.svg'
if start = '' then start = 0
if \datatype(start, 'W') then start = -1
if start < 0 then do
  say 'START must be a whole number of samples, 0 or more:' start
  exit 1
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
n = 8192  /* the block of the octave layout */
size = max(frames, start + n)
t.2 = ''
do c = 1 to channels
  t.c = WavAllocTrac(size)              /* all zero beyond the file */
end
call import in, t.1, t.2, options

call WavAnalyze t.1 + start, 'OTTAVE', 'left'
if channels = 2 then call WavAnalyze t.2 + start, 'OTTAVE', 'right'
floor = -100  /* dB: the bottom of the chart, and the level of silence */
do k = 1 to left.0
  power = left.k ** 2
  if channels = 2 then power = (power + right.k ** 2) / 2
  if power = 0 then db.k = floor
  else db.k = max(floor, 10 * log10(power / 32767 ** 2))
  if k = 1 then band.k = '0-20'
  else band.k = 20 * 2 ** (k - 2)'-'20 * 2 ** (k - 1)
end
drop left. right.
do c = 1 to channels
  call WavDropTrac t.c
end

say 'octave spectrum of' in', samples' start 'to' start + n - 1
do k = 1 to 11
  say right(band.k, 12) 'Hz' right(format(db.k, , 1), 7) 'dB'
end
call chart
say 'wrote' out':' 'the octave spectrum of' in
call WavDropFuncs
exit 0

/* The chart: one bar per band from the floor up to its level, a grid line
   every 20 dB. */
chart:
  w = 640; h = 360
  x0 = 60; y0 = 40; pw = 560; ph = 260  /* the plot area */
  bw = pw / 11
  call stream out, 'c', 'open write replace'
  call line '<?xml version="1.0" encoding="UTF-8"?>'
  call line '<svg xmlns="http://www.w3.org/2000/svg" width="'w'" height="'h'"',
            'viewBox="0 0' w h'" font-family="sans-serif" font-size="11">'
  call line '<rect width="'w'" height="'h'" fill="white"/>'
  call line '<text x="'w / 2'" y="22" text-anchor="middle" font-size="14">Octave spectrum of',
            xml(in)', samples' start 'to' start + n - 1'</text>'
  do g = 0 to floor by -20
    y = y0 + ph * g / floor
    call line '<line x1="'x0'" y1="'y'" x2="'x0 + pw'" y2="'y'" stroke="#ccc"/>'
    call line '<text x="'x0 - 6'" y="'y + 4'" text-anchor="end">'g'</text>'
  end
  call line '<text x="16" y="'y0 + ph / 2'" text-anchor="middle"',
            'transform="rotate(-90 16' y0 + ph / 2')">level (dB re full scale)</text>'
  do k = 1 to 11
    x = x0 + (k - 1) * bw
    top = y0 + ph * db.k / floor
    call line '<rect x="'format(x + 4, , 1)'" y="'format(top, , 1)'" width="'format(bw - 8, , 1)'"',
              'height="'format(y0 + ph - top, , 1)'" fill="#3b6ea8">',
              '<title>'band.k 'Hz:' format(db.k, , 1) 'dB</title></rect>'
  end
  /* The band edges under the bars' boundaries: 0, 20, 40 ... 20k, short
     enough never to run into each other. */
  edges = '0 20 40 80 160 320 640 1.3k 2.6k 5.1k 10k 20k'
  do k = 0 to 11
    call line '<text x="'format(x0 + k * bw, , 1)'" y="'y0 + ph + 16'"',
              'text-anchor="middle">'word(edges, k + 1)'</text>'
  end
  call line '<text x="'x0 + pw / 2'" y="'y0 + ph + 40'" text-anchor="middle">octave band edges (Hz)</text>'
  call line '</svg>'
  call stream out, 'c', 'close'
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

line: call lineout out, arg(1); return

/* The text with the characters that XML reserves written as references. */
xml: procedure
  parse arg s
  t = ''
  do i = 1 to length(s)
    c = substr(s, i, 1)
    select
      when c = '&' then t = t'&amp;'
      when c = '<' then t = t'&lt;'
      when c = '>' then t = t'&gt;'
      when c = '"' then t = t'&quot;'
      when c2d(c) < 32 then t = t'?'  /* control characters are not XML */
      otherwise t = t || c
    end
  end
  return t

/* Logarithm to base 10 of x > 0: x = m * 2**e with m in [1, 2), then the
   series of ln m in (m - 1) / (m + 1). REXX has no mathematical functions. */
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
