/* Draws docs/vocoder_spectrum.svg: the spectrum of the noisy tone that
   examples/hiss_gate.rexx writes, before and after its gate, as WavAnalyze
   reports it in bins (LINEARE, 65536 samples from the first). Each pixel
   column shows the largest bin magnitude within it; levels are in dB
   against 32767.
   usage: regina vocoder_spectrum.rexx [NOISY.wav CLEAN.wav [OUT.svg]]
   (run examples/hiss_gate.rexx first; needs WavAnalyze) */
parse arg noisy clean out
if noisy = '' then noisy = 'noisy.wav'
if clean = '' then clean = 'clean.wav'
if out = '' then out = 'vocoder_spectrum.svg'
call RxFuncAdd 'WavLoadFuncs', 'Ondul', 'WavLoadFuncs'
call WavLoadFuncs

fmin = 20; fmax = 22050  /* the frequency axis */
floor = -140             /* dB, the bottom of the panel */
w = 760; x0 = 70; pw = 660; top = 40; ph = 300
h = top + ph + 60
span = log10(fmax / fmin)

call stream out, 'c', 'open write replace'
call line '<?xml version="1.0" encoding="UTF-8"?>'
call line '<svg xmlns="http://www.w3.org/2000/svg" width="'w'" height="'h'"',
          'viewBox="0 0' w h'" font-family="sans-serif" font-size="11">'
call line '<rect width="'w'" height="'h'" fill="white"/>'
call line '<text x="'w / 2'" y="20" text-anchor="middle" font-size="14">880 Hz tone in',
          'hiss, before and after WavVocoder at 1 millionth (WavAnalyze, LINEARE)</text>'
do g = 0 to floor by -20
  y = top + ph * g / floor
  call line '<line x1="'x0'" y1="'y'" x2="'x0 + pw'" y2="'y'" stroke="#ddd"/>'
  call line '<text x="'x0 - 6'" y="'y + 4'" text-anchor="end">'g'</text>'
end
marks = 20 50 100 200 500 1000 2000 5000 10000 20000
do m = 1 to words(marks)
  f = word(marks, m)
  at = x0 + pw * log10(f / fmin) / span
  call line '<line x1="'at'" y1="'top'" x2="'at'" y2="'top + ph'" stroke="#ddd"/>'
  label = f
  if f >= 1000 then label = f / 1000'k'
  call line '<text x="'at'" y="'top + ph + 14'" text-anchor="middle">'label'</text>'
end
call line '<text x="'x0 + pw / 2'" y="'top + ph + 32'" text-anchor="middle">Hz</text>'
call line '<text x="18" y="'top + ph / 2'" text-anchor="middle"',
          'transform="rotate(-90 18' top + ph / 2')">dB</text>'
call curve noisy, '#999'
call curve clean, '#1f5fbf'
call line '<text x="'x0 + pw - 4'" y="'top + 16'" text-anchor="end" fill="#999">before</text>'
call line '<text x="'x0 + pw - 4'" y="'top + 32'" text-anchor="end" fill="#1f5fbf">after</text>'
call line '</svg>'
call stream out, 'c', 'close'
say 'wrote' out
call WavDropFuncs
exit 0

/* One file's spectrum as a polyline: per pixel column the largest bin. */
curve: procedure expose out x0 pw top ph floor fmin span
  parse arg file, colour
  parse value WavQueryFile(file) with . . . n
  p = WavAllocTrac(max(n, 65536))
  call WavMute p, max(n, 65536)
  call WavReadMono file, p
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
  call line '<polyline fill="none" stroke="'colour'" stroke-width="1" points="'strip(points)'"/>'
  return

line: procedure expose out
  call lineout out, arg(1)
  return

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
