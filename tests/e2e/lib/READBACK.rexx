/* readback(file ...): for each file, what the import reads back from it:
   its channels, rate and format, its frames at 44100 Hz, and over its
   channels the peak in dBFS (one decimal) and the mean as a fraction of
   full scale (three decimals: a DC offset shows there). */
do a = 1 to arg()
  file = arg(a)
  info = WavQueryAudio(file)
  if words(info) \= 7 then do
    say file': cannot be read back'
    iterate
  end
  parse var info channels rate . . n container encoding
  if channels > 2 then options = 'CHANNELS=1,2'
  else options = ''
  l = WavAllocTrac(n)
  r = WavAllocTrac(n)
  call WavImport file, l, r, options 'NODITHER'
  peak = max(WavPeak(l, n), WavPeak(r, n))
  mean = (word(WavAvg(l, n), 1) + word(WavAvg(r, n), 1)) / 2
  if peak = 0 then db = '-inf'
  else db = format(20 * log10(peak), , 1)
  mean = format(mean, , 3, 0)           /* never in exponential notation */
  if mean = '-0.000' then mean = '0.000'
  say file':' channels 'ch,' rate 'Hz,' container encoding',' n 'frames, peak',
      db 'dBFS, mean' mean
  call WavDropTrac l
  call WavDropTrac r
end
return ''

/* log10(x) of x > 0: x = m * 2**e with m in [1, 2), then the series of
   ln m in (m - 1) / (m + 1). */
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
