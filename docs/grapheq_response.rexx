/* The impulse response of WavGraphEQ for a stem of gains, one sample a line:
   an impulse of 10000 at the start of a span of silence, equalised in place.
   usage: regina grapheq_response.rexx GAIN1 GAIN2 ... (lowest band first) */
parse arg gains
call RxFuncAdd 'WavLoadFuncs', 'Ondul', 'WavLoadFuncs'
call WavLoadFuncs
g.0 = words(gains)
do k = 1 to g.0
  g.k = word(gains, k)
end
n = 32 * (g.0 + 1) + 1          /* the filter's length: all of the response */
p = WavAllocTrac(n)
call WavMute p, n
call WavPoke p, 10000 / 32767 + 0.5 / 32767
call WavGraphEQ p, n, 'g'
do i = 0 to n - 1
  say WavPeek(p + i)
end
call WavDropTrac p
