/* Draws the magnitude response of WavGraphEQ for a stem of gains (lowest
   band first, as many as the stem has; default the 11 octave gains
   2 2 1.5 1 0.7 0.5 0.5 0.7 1 1.5 2), measured on the library's own
   output, into an SVG chart OUT.svg: an impulse of 10000 goes through
   WavGraphEQ, and the response is the DFT of what comes out, evaluated at
   400 frequencies on a log scale, drawn beside the gains the stem asked
   for. It also says the largest factor by which the filter can raise a
   peak, the sum of its taps' magnitudes: lower a run that much before the
   equaliser, and it cannot overload.
   usage: regina grapheq_response.rexx OUT.svg [GAIN ...] */
parse arg out gains
if out = '' then do
  say 'usage: regina grapheq_response.rexx OUT.svg [GAIN ...]'
  exit 2
end
if gains = '' then gains = '2 2 1.5 1 0.7 0.5 0.5 0.7 1 1.5 2'
g.0 = words(gains)
if g.0 > 256 then do
  say 'at most 256 gains, one a band:' g.0 'given'
  exit 2
end
do k = 1 to g.0
  g.k = word(gains, k)
  if \datatype(g.k, 'N') then do
    say 'gain' k 'is not a number:' g.k
    exit 2
  end
end
loaded = RxFuncAdd('WavLoadFuncs', 'Ondul', 'WavLoadFuncs')
if loaded \= 0 & loaded \= 10 then do   /* 10: registered before */
  say 'cannot load Ondul (RxFuncAdd answered' loaded'): is libOndul.so',
      'on LD_LIBRARY_PATH?'
  exit 1
end
call WavLoadFuncs
signal on syntax

/* The impulse response: all of it, the filter's L taps. */
taps = 32 * (g.0 + 1) + 1
p = WavAllocTrac(taps)
call WavPoke p, 10000.5 / 32767
call WavGraphEQ p, taps, 'g'
sum = 0
do i = 0 to taps - 1
  h.i = WavPeek(p + i) / 10000
  sum = sum + abs(h.i)
end
call WavDropTrac p
say g.0 'bands,' taps 'taps; the filter raises a peak by at most',
    format(sum, , 3) '('format(20 * log10(sum), , 2) 'dB)'

/* The response in dB at 400 frequencies from 10 to 22050 Hz, a constant
   ratio apart; the terms of the DFT by rotation, in twelve digits. */
fmin = 10; fmax = 22050; steps = 400
ratio = exp(ln(fmax / fmin) / (steps - 1))
f = fmin
most = -1000
do j = 0 to steps - 1
  parse value cossin(2 * 3.14159265358979 * f / 44100) with c s
  numeric digits 12
  re = 0; im = 0; cr = 1; ci = 0        /* e^(-i w k), k = 0 */
  do k = 0 to taps - 1
    re = re + h.k * cr
    im = im + h.k * ci
    t = cr * c + ci * s
    ci = ci * c - cr * s
    cr = t
  end
  mag = sqrt(re * re + im * im)
  numeric digits 9
  if mag > 0.000001 then db.j = 20 * log10(mag)
  else db.j = -120
  freq.j = f
  most = max(most, db.j)
  f = f * ratio
end
do k = 1 to g.0
  if g.k = 0 then want.k = -120
  else want.k = 20 * log10(abs(g.k))
  most = max(most, want.k)
end

/* The chart: a dB axis 60 dB high, its top the first multiple of 6 at
   least 3 dB above the highest value. */
top_db = 6 * ((most + 3) % 6 + (most + 3 > 0 & (most + 3) // 6 \= 0))
bottom_db = top_db - 60
w = 800; x0 = 70; pw = 700; y0 = 40; ph = 340
h = y0 + ph + 106
call stream out, 'c', 'open write replace'
call line '<?xml version="1.0" encoding="UTF-8"?>'
call line '<svg xmlns="http://www.w3.org/2000/svg" width="'w'" height="'h'"',
          'viewBox="0 0' w h'" font-family="sans-serif" font-size="12">'
call line '<rect width="'w'" height="'h'" fill="white"/>'
call line '<text x="'w / 2'" y="22" text-anchor="middle" font-size="14">WavGraphEQ,' g.0,
          'bands ('taps 'taps): magnitude response</text>'
marks = '10 20 50 100 200 500 1000 2000 5000 10000 20000'
names = '10 20 50 100 200 500 1k 2k 5k 10k 20k'
do m = 1 to words(marks)
  at = px(word(marks, m))
  call line '<line x1="'at'" y1="'y0'" x2="'at'" y2="'y0 + ph'" stroke="#ddd"/>'
  call line '<text x="'at'" y="'y0 + ph + 16'" text-anchor="middle">'word(names, m)'</text>'
end
do db = top_db to bottom_db by -12
  y = py(db)
  label = db
  if db > 0 then label = '+'db
  call line '<line x1="'x0'" y1="'y'" x2="'x0 + pw'" y2="'y'" stroke="#ddd"/>'
  call line '<text x="'x0 - 6'" y="'y + 4'" text-anchor="end">'label'</text>'
end
call line '<text x="'x0 + pw / 2'" y="'y0 + ph + 36'" text-anchor="middle">frequency (Hz),',
          'sample rate 44100 Hz</text>'
call line '<text x="20" y="'y0 + ph / 2'" text-anchor="middle"',
          'transform="rotate(-90 20' y0 + ph / 2')">gain (dB)</text>'
/* The gains asked for: band k spans 10 p^(k-1) to 10 p^k Hz, p = 2048^(1/N),
   the last up to 22050 Hz. */
band = exp(ln(2048) / g.0)
path = ''
lo = 10
do k = 1 to g.0
  hi = lo * band
  if k = g.0 then hi = 22050
  if k = 1 then path = 'M'px(lo)','py(want.k)
  else path = path 'L'px(lo)','py(want.k)
  path = path 'L'px(hi)','py(want.k)
  lo = hi
end
style.1 = 'stroke="#1b4f9c" stroke-width="2"'
style.2 = 'stroke="#d95f02" stroke-width="1.5" stroke-dasharray="6,3"'
call line '<path d="'path'" fill="none"' style.2'/>'
path = ''
do j = 0 to steps - 1
  if j = 0 then path = 'M'px(freq.j)','py(db.j)
  else path = path 'L'px(freq.j)','py(db.j)
end
call line '<path d="'path'" fill="none"' style.1'/>'
ly = y0 + ph + 62
call line '<line x1="'x0'" y1="'ly'" x2="'x0 + 36'" y2="'ly'"' style.1'/>'
call line '<text x="'x0 + 44'" y="'ly + 4'">response of an impulse through WavGraphEQ</text>'
asked = 'the gains of the stem'
if g.0 <= 16 then asked = asked':' gains
ly = ly + 20
call line '<line x1="'x0'" y1="'ly'" x2="'x0 + 36'" y2="'ly'"' style.2'/>'
call line '<text x="'x0 + 44'" y="'ly + 4'">'asked'</text>'
call line '</svg>'
call stream out, 'c', 'close'
say 'wrote' out
call WavDropFuncs
exit 0

/* px(f), py(db): the place of a frequency and of a level on the chart,
   levels below the axis drawn at its bottom. */
px: return format(x0 + pw * log10(arg(1) / fmin) / log10(fmax / fmin), , 1)
py: return format(y0 + ph * (top_db - max(bottom_db, arg(1))) / 60, , 1)

line: call lineout out, arg(1); return

syntax:
  say 'error' rc 'in line' sigl':' strip(sourceline(sigl))
  exit 1

/* cossin(x): "cos(x) sin(x)", by their series in 20 digits. */
cossin: procedure
  parse arg x
  numeric digits 20
  c = 1; s = x; tc = 1; ts = x
  do i = 2 by 2 while abs(tc) + abs(ts) > 1e-20
    tc = -tc * x * x / ((i - 1) * i)
    ts = -ts * x * x / (i * (i + 1))
    c = c + tc
    s = s + ts
  end
  return c s

/* sqrt(x) of x >= 0, by Newton's steps. */
sqrt: procedure
  parse arg x
  if x = 0 then return 0
  r = max(x, 1)
  do 200 until abs(r - previous) <= r * 1e-11
    previous = r
    r = (r + x / r) / 2
  end
  return r

/* e**x: the series of e**(x / 2**k) for a small argument, squared k times. */
exp: procedure
  parse arg x
  numeric digits 18
  k = 0
  do while abs(x) > 0.5; x = x / 2; k = k + 1; end
  s = 1; t = 1; j = 1
  do while abs(t) > 1e-18
    t = t * x / j; s = s + t; j = j + 1
  end
  do k; s = s * s; end
  numeric digits 9
  return s + 0

/* ln(x) of x > 0: x = m * 2**e with m in [1, 2), then the series of ln m
   in (m - 1) / (m + 1). */
ln: procedure
  parse arg x
  numeric digits 18
  e = 0
  do while x >= 2; x = x / 2; e = e + 1; end
  do while x < 1; x = x * 2; e = e - 1; end
  y = (x - 1) / (x + 1); y2 = y * y
  s = 0; t = y; j = 1
  do while abs(t) > 1e-18
    s = s + t / j
    t = t * y2; j = j + 2
  end
  s = e * 0.693147180559945309 + 2 * s
  numeric digits 9
  return s + 0

log10: return ln(arg(1)) / 2.30258509299404568
