/* A peak search: a trac of quiet noise with a loud click somewhere in it.
   WavPeak measures the loudest sample, and WavSeek, with a limit just
   below it, finds where it is; searching on from there finds the next.
   usage: regina peak_search.rexx */
call RxFuncAdd 'WavLoadFuncs', 'Ondul', 'WavLoadFuncs'
call WavLoadFuncs

n = 44100
p = WavAllocTrac(n)
call WavWhiteNoiseOsc p, n, 0.05       /* 0 to 1638: quiet */
call WavPoke p + 12345, -0.9           /* the clicks */
call WavPoke p + 30000, 0.8

peak = WavPeak(p, n)
say 'loudest sample:' peak 'of full scale'

/* WavSeek answers the SamplePointer just after the first sample above
   the limit, or p + n when there is none. */
limit = 0.5
level = trunc(limit * 32767)         /* the limit in sample units */
from = p
do while from < p + n
  after = WavSeek(from, p + n - from, limit)
  at = after - 1
  if abs(WavPeek(at)) <= level then leave  /* none: WavSeek answered p + n */
  say 'above' limit 'at offset' at - p':' WavPeek(at)
  from = after
end

call WavDropTrac p
call WavDropFuncs
