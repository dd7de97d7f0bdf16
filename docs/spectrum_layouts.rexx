/* Draws the spectrum of a sound file (of any format, rate and resolution;
   stereo mixed to one channel), or of a test signal of its own, as
   WavAnalyze reports it in each of its five layouts, read from the stem,
   into one SVG chart: by default beside the file, under its name with
   _layouts.svg in place of its extension, or spectrum_layouts.svg in the
   current folder for the test signal.
   usage: regina spectrum_layouts.rexx [IN] [OUT.svg]

   The test signal, drawn in docs/spectrum_layouts.svg: white noise at 0.01
   of full scale and three sines at 0.25 of full scale, 100 Hz, 1000 Hz and
   6000 Hz. Each layout analyses its own block from the first sample (8192
   to 65536 samples; a shorter file is padded with silence). The band
   layouts are drawn as bars from the band's lower to its upper edge (the
   first band from the left end of the axis), the edges computed by the
   documented rule: 20 Hz, then each edge the one before times 2, 2**(1/3),
   2**(1/12) or 2**(1/32). LINEARE is drawn as the largest bin magnitude
   within each pixel column. Levels are in dB against 32767. */
parse arg in out .
if out = '' & translate(right(in, 4)) = '.SVG' then do  /* OUT alone */
  out = in
  in = ''
end
loaded = RxFuncAdd('WavLoadFuncs', 'Ondul', 'WavLoadFuncs')
if loaded \= 0 & loaded \= 10 then do   /* 10: registered before */
  say 'cannot load Ondul (RxFuncAdd answered' loaded'): is libOndul.so',
      'on LD_LIBRARY_PATH?'
  exit 1
end
call WavLoadFuncs
signal on syntax

n = 65536
if in = '' then do
  if out = '' then out = 'spectrum_layouts.svg'
  title = 'WavAnalyze of noise at 0.01 and sines at 0.25 of full scale',
          '(100, 1000, 6000 Hz), by layout'
  p = WavAllocTrac(n)
  t = WavAllocTrac(n)
  call WavWhiteNoiseOsc p, n, 0.01
  tones = 100 1000 6000
  do i = 1 to words(tones)
    call WavSinOsc t, n, word(tones, i), 0.25
    call WavCopyTrac t, p, n, 1, 1, 'COST', 'MIX'
  end
  call WavDropTrac t
end
else do
  if out = '' then do
    dot = lastpos('.', in)
    if dot > lastpos('/', in) + 1 then out = left(in, dot - 1)'_layouts.svg'
    else out = in'_layouts.svg'
  end
  call newname out, in
  title = 'WavAnalyze of' xml(in)', by layout'
  info = WavQueryAudio(in)
  if words(info) \= 7 then call fail in': not a sound file that can be read'
  parse var info channels . . . frames .
  options = ''
  if channels > 2 then options = 'CHANNELS=1,2'
  p = WavAllocTrac(max(n, frames))      /* all zero beyond the file */
  if WavImport(in, p, '', options) < 0 then call fail in': the import failed'
end

layouts = 'LINEARE OTTAVE TERZE CROMATICA LOGARITMICA'
exponent.OTTAVE = 1; exponent.TERZE = 1/3; exponent.CROMATICA = 1/12
exponent.LOGARITMICA = 1/32
fmin = 10; fmax = 22050  /* the frequency axis */
floor = -100             /* dB, the bottom of each panel */
w = 760; x0 = 70; pw = 660
y0 = 54; ph = 110; gap = 50  /* panel height and the space between panels */
h = y0 + 5 * (ph + gap)
span = log10(fmax / fmin)

call stream out, 'c', 'open write replace'
call line '<?xml version="1.0" encoding="UTF-8"?>'
call line '<svg xmlns="http://www.w3.org/2000/svg" width="'w'" height="'h'"',
          'viewBox="0 0' w h'" font-family="sans-serif" font-size="11">'
call line '<rect width="'w'" height="'h'" fill="white"/>'
call line '<text x="'w / 2'" y="20" text-anchor="middle" font-size="14">'title'</text>'
do l = 1 to words(layouts)
  band = word(layouts, l)
  top = y0 + (l - 1) * (ph + gap)
  call WavAnalyze p, band, 'spec'
  call panel band, top, spec.0
  if band = 'LINEARE' then call bins top
  else call bands band, top
end
call line '</svg>'
call stream out, 'c', 'close'
say 'wrote' out
call WavDropTrac p
call WavDropFuncs
exit 0

/* The frame of one panel: title, dB grid, frequency grid and labels. */
panel:
  parse arg name, top, count
  call line '<text x="'x0'" y="'top - 6'" font-size="12">'name '('format(count, , 0),
            'elements)</text>'
  do g = 0 to floor by -20
    y = top + ph * g / floor
    call line '<line x1="'x0'" y1="'y'" x2="'x0 + pw'" y2="'y'" stroke="#ddd"/>'
    call line '<text x="'x0 - 6'" y="'y + 4'" text-anchor="end">'g'</text>'
  end
  marks = 10 20 50 100 200 500 1000 2000 5000 10000 20000
  do m = 1 to words(marks)
    f = word(marks, m)
    at = xof(f)
    call line '<line x1="'at'" y1="'top'" x2="'at'" y2="'top + ph'" stroke="#ddd"/>'
    label = f
    if f >= 1000 then label = f / 1000'k'
    call line '<text x="'at'" y="'top + ph + 14'" text-anchor="middle">'label'</text>'
  end
  call line '<text x="18" y="'top + ph / 2'" text-anchor="middle" transform="rotate(-90 18',
            top + ph / 2')">level (dB)</text>'
  return

/* The band layouts: band k from the edge before it to its own edge. */
bands:
  parse arg name, top
  factor = 2
  if name \= 'OTTAVE' then factor = exp(exponent.name * 0.693147180559945)
  path = ''
  lo = fmin; edge = 20
  do k = 1 to spec.0
    hi = min(edge, fmax)
    if hi > lo then do
      y = yof(spec.k, top)
      path = path 'M'xof(lo) top + ph 'V'y 'H'xof(hi) 'V'top + ph
    end
    lo = max(edge, fmin)
    if name = 'OTTAVE' then edge = edge + edge
    else edge = edge * factor
  end
  call line '<path d="'strip(path)'" fill="#3b6ea8" fill-opacity="0.6" stroke="#1f4e79"',
            'stroke-width="0.5"/>'
  return

/* Single bins: the largest magnitude in each pixel column, as a line.
   Element i + 1 holds bin i, at i * 44100 / 65536 Hz. */
bins:
  parse arg top
  s = 44100 / 65536
  ratio = exp(span * 2.30258509299405 / pw)  /* frequency step of one column */
  f = fmin
  i = trunc(fmin / s) + 1
  points = ''
  do c = 0 to pw - 1
    f2 = f * ratio
    m = 0
    do while i * s < f2 & i < 32768
      k = i + 1
      if spec.k > m then m = spec.k
      i = i + 1
    end
    if m > 0 | c = 0 then points = points (x0 + c)','yof(m, top)
    f = f2
  end
  call line '<polyline points="'strip(points)'" fill="none" stroke="#1f4e79"',
            'stroke-width="0.8"/>'
  return

xof: return format(x0 + pw * log10(arg(1) / fmin) / span, , 1)

yof: procedure expose floor ph
  parse arg v, top
  db = floor
  if v > 0 then db = max(floor, 20 * log10(v / 32767))
  return format(top + ph * db / floor, , 1)

line: call lineout out, arg(1); return

syntax:
  say 'error' rc 'in line' sigl':' strip(sourceline(sigl))
  exit 1

/* fail message: says it and ends the script. */
fail:
  say arg(1)
  exit 1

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

/* e**x: the series of e**(x / 2**k) for a small argument, squared k times. */
exp: procedure
  parse arg x
  k = 0
  do while abs(x) > 0.5; x = x / 2; k = k + 1; end
  s = 1; t = 1; j = 1
  do while abs(t) > 1e-12
    t = t * x / j; s = s + t; j = j + 1
  end
  do k; s = s * s; end
  return s
