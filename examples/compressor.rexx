/* A compressor pass: a tone one second quiet and one second loud goes
   through WavDyn, which raises quiet half-waves more than loud ones; the
   peaks of the two parts are compared before and after, and the result is
   written to a WAV file (default compressed.wav).
   usage: regina compressor.rexx [file] */
parse arg file
if file = '' then file = 'compressed.wav'
call RxFuncAdd 'WavLoadFuncs', 'Ondul', 'WavLoadFuncs'
call WavLoadFuncs

s = 44100
p = WavAllocTrac(2 * s)
call WavSinOsc p, s, 330, 0.03
call WavSinOsc p + s, s, 330, 0.3
call report 'before'

/* Each half-wave of mean level L (a fraction of full scale) leaves with the
   level L^(1 + ln d): d = 0.5 gives L^0.31, a 20 dB step becomes 6 dB. The
   loudest half-wave must stay below full scale afterwards, or it wraps: for
   a sine, L^(1 + ln d) < 2/pi, which at d = 0.5 means peaks below 0.36. */
call WavDyn p, 2 * s, 0.5
call report 'after'

rc = WavWriteMono(file, p, 2 * s)
if rc \= 0 then say 'could not write' file': error' rc
else say 'wrote' 2 * s 'samples to' file

call WavDropTrac p
call WavDropFuncs
exit

report: procedure expose p s
  quiet = WavPeak(p, s)
  loud = WavPeak(p + s, s)
  say left(arg(1), 7) 'quiet peak' quiet', loud peak' loud', step',
    format(20 * log10(loud / quiet), , 1) 'dB'
  return

log10: procedure
  /* REXX has no logarithm: ln x by the series of atanh, then / ln 10. */
  parse arg x
  y = (x - 1) / (x + 1)
  term = y
  sum = 0
  do k = 1 by 2 while abs(term) > 1e-12
    sum = sum + term / k
    term = term * y * y
  end
  return 2 * sum / 2.302585093
