/* Draws the spectrum of a recording before and after a spectral gate (as
   examples/hiss_gate.rexx writes them), as WavAnalyze reports it in bins
   (LINEARE, 65536 samples from the first), in one SVG chart: each pixel
   column shows the largest bin magnitude within it, in dB against 32767.
   The files may be of any format, rate and resolution; stereo is mixed to
   one channel (of more channels, the first two). The chart goes to OUT,
   by default beside CLEAN under its name with the extension .svg.
   usage: regina vocoder_spectrum.rexx NOISY CLEAN [OUT.svg] */
parse arg noisy clean out .
if clean = '' then do
  say 'usage: regina vocoder_spectrum.rexx NOISY CLEAN [OUT.svg]'
  exit 2
end
if out = '' then out = svgname(clean)
loaded = RxFuncAdd('WavLoadFuncs', 'Ondul', 'WavLoadFuncs')
if loaded \= 0 & loaded \= 10 then do   /* 10: registered before */
  say 'cannot load Ondul (RxFuncAdd answered' loaded'): is libOndul.so',
      'on LD_LIBRARY_PATH?'
  exit 1
end
call WavLoadFuncs
signal on syntax
call newname out, noisy, clean

fmin = 20; fmax = 22050  /* the frequency axis */
floor = -140             /* dB, the bottom of the panel */
w = 760; x0 = 70; pw = 660; top = 50; ph = 300
h = top + ph + 100
span = log10(fmax / fmin)

call stream out, 'c', 'open write replace'
call line '<?xml version="1.0" encoding="UTF-8"?>'
call line '<svg xmlns="http://www.w3.org/2000/svg" width="'w'" height="'h'"',
          'viewBox="0 0' w h'" font-family="sans-serif" font-size="11">'
call line '<rect width="'w'" height="'h'" fill="white"/>'
call line '<text x="'w / 2'" y="20" text-anchor="middle" font-size="14">Spectrum of',
          xml(noisy) 'and of' xml(clean)'</text>'
call line '<text x="'w / 2'" y="37" text-anchor="middle" fill="#444">WavAnalyze LINEARE,',
          '65536 samples from the first; the largest bin in each pixel column</text>'
do g = 0 to floor by -20
  y = top + ph * g / floor
  call line '<line x1="'x0'" y1="'y'" x2="'x0 + pw'" y2="'y'" stroke="#ddd"/>'
  call line '<text x="'x0 - 6'" y="'y + 4'" text-anchor="end">'g'</text>'
end
marks = 20 50 100 200 500 1000 2000 5000 10000 20000
do m = 1 to words(marks)
  f = word(marks, m)
  at = format(x0 + pw * log10(f / fmin) / span, , 1)
  call line '<line x1="'at'" y1="'top'" x2="'at'" y2="'top + ph'" stroke="#ddd"/>'
  label = f
  if f >= 1000 then label = f / 1000'k'
  call line '<text x="'at'" y="'top + ph + 14'" text-anchor="middle">'label'</text>'
end
call line '<text x="'x0 + pw / 2'" y="'top + ph + 32'" text-anchor="middle">frequency (Hz)</text>'
call line '<text x="18" y="'top + ph / 2'" text-anchor="middle"',
          'transform="rotate(-90 18' top + ph / 2')">level (dB re full scale)</text>'
/* Two lines told apart by colour and by dash, the legend under the axis. */
style.1 = 'stroke="#d95f02" stroke-width="1.2" stroke-dasharray="6,3"'
style.2 = 'stroke="#1b4f9c" stroke-width="1.2"'
call curve noisy, style.1
call curve clean, style.2
ly = top + ph + 54
call line '<line x1="'x0'" y1="'ly'" x2="'x0 + 36'" y2="'ly'"' style.1'/>'
call line '<text x="'x0 + 44'" y="'ly + 4'">'xml(noisy) '(before the gate)</text>'
ly = ly + 20
call line '<line x1="'x0'" y1="'ly'" x2="'x0 + 36'" y2="'ly'"' style.2'/>'
call line '<text x="'x0 + 44'" y="'ly + 4'">'xml(clean) '(after the gate)</text>'
call line '</svg>'
call stream out, 'c', 'close'
say 'wrote' out': the spectra of' noisy 'and' clean
call WavDropFuncs
exit 0

/* One file's spectrum as a polyline: per pixel column the largest bin. */
curve: procedure expose out x0 pw top ph floor fmin span
  parse arg file, style
  info = WavQueryAudio(file)
  if words(info) \= 7 then call fail file': not a sound file that can be read'
  parse var info channels . . . n .
  options = ''
  if channels > 2 then options = 'CHANNELS=1,2'
  size = max(n, 65536)
  p = WavAllocTrac(size)                /* all zero beyond the file */
  if WavImport(file, p, '', options) < 0 then call fail file': the import failed'
  call WavAnalyze p, 'LINEARE', 'spec'
  call WavDropTrac p
  best. = ''
  do k = 2 to spec.0
    f = (k - 1) * 44100 / 65536
    if f < fmin then iterate
    col = trunc(pw * log10(f / fmin) / span)
    if best.col = '' | spec.k > best.col then best.col = spec.k
  end
  points = ''
  do col = 0 to pw
    if best.col = '' then iterate
    db = floor
    if best.col > 0 then db = max(floor, 20 * log10(best.col / 32767))
    points = points (x0 + col)','format(top + ph * db / floor, , 1)
  end
  call line '<polyline fill="none"' style 'points="'strip(points)'"/>'
  return

line: procedure expose out
  call lineout out, arg(1)
  return

syntax:
  say 'error' rc 'in line' sigl':' strip(sourceline(sigl))
  exit 1

/* fail message: says it and ends the script. */
fail:
  say arg(1)
  exit 1

/* svgname(file): the file's name with the extension .svg in place of its
   own, in the same folder. */
svgname: procedure
  parse arg file
  dot = lastpos('.', file)
  if dot > lastpos('/', file) + 1 then file = left(file, dot - 1)
  return file'.svg'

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

log10: procedure
  parse arg x
  return ln(x) / 2.302585092994046

/* ln(x) to nine digits, by halving the argument into [0.5, 1] and a series */
ln: procedure
  parse arg x
  k = 0
  do while x > 1; x = x / 2; k = k + 1; end
  do while x < 0.5; x = x * 2; k = k - 1; end
  y = (x - 1) / (x + 1); y2 = y * y; s = 0; t = y
  do i = 1 by 2 while abs(t) > 1e-12
    s = s + t / i
    t = t * y2
  end
  return 2 * s + k * 0.6931471805599453
