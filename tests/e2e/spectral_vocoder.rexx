/* WavVocoder: the level relations of the gate, the frames and the span they
   touch, phase memories carried from call to call, wrap-around into the
   destination, and the order and bounds of the checks. */
call RxFuncAdd 'WavLoadFuncs', 'Ondul', 'WavLoadFuncs'
call WavLoadFuncs
s = WavAllocTrac(60000)
d = WavAllocTrac(60000)
bin = 44100 / 4096  /* Hz between bin centres */

say '-- no frame below 410 samples; 410 gives one frame over 4096 samples'
call noise s, 60000
call WavMute d, 60000
call run 'WavVocoder(s, d, 1, 0)'
call run 'WavVocoder(s, d, 409, 0)'
say '    destination peak' WavPeak(d, 20000)
call run 'WavVocoder(s, d, 410, 0)'
say '    peak of 0..4095' WavPeak(d, 4096)', of 4096 on' WavPeak(d + 4096, 20000)

say '-- threshold 0: a steady sine comes out about 3.94 times larger'
call WavSinOsc s, 60000, 1000, 0.2
call WavMute d, 60000
call run 'WavVocoder(s, d, 44100, 0)'
say '    ratio of the peaks' format(WavPeak(d + 10000, 30000) / WavPeak(s + 10000, 30000), , 3)

say '-- a full-scale sine on bin 100: gone at 245, its peak bin alone at 200'
call WavSinOsc s, 60000, 100 * bin, 1
call WavMute d, 60000
call run 'WavVocoder(s, d, 44100, 245)'
say '    peak' WavPeak(d + 10000, 30000)
call run 'WavVocoder(s, d, 44100, 200)'
say '    peak' WavPeak(d + 10000, 30000)

say '-- threshold 1000000: only what lies in bin 2048 (+A, -A, ...) passes'
call WavSinOsc s, 60000, 1000, 0.3
do i = 0 to 59999 by 2  /* add 3000, -3000 to every pair */
  call WavPoke s + i, (WavPeek(s + i) + 3000) / 32767
  call WavPoke s + i + 1, (WavPeek(s + i + 1) - 3000) / 32767
end
call WavMute d, 60000
call run 'WavVocoder(s, d, 20000, 1000000)'
say '    samples 10000 to 10003:' show(d + 10000, 4)

say '-- 30000 + 5000 wraps to -30536'
/* A constant makes the same frame every hop: sample 8001 receives what 7591
   receives, and holds 30000 before the call. */
call WavMute s, 60000
call WavAvg s, 60000, 1270 / 32767
call WavMute d, 60000
call fill d + 8001, 30000
call run 'WavVocoder(s, d, 8200, 0)'
say '    sample 7591:' WavPeek(d + 7591)', sample 8001:' WavPeek(d + 8001)

say '-- source and destination one trac: frames read what earlier frames added'
call noise s, 60000
call WavCopyTrac s, d, 60000
call run 'WavVocoder(s, s, 8200, 0)'
say '    in place:' WavAvg(s, 12000)
call WavCopyTrac d, s, 60000
call WavMute d + 20000, 40000
call run 'WavVocoder(s, d + 20000, 8200, 0)'
call WavCopyTrac s, d + 20000, 20000, 1, 1, 'COST', 'MIX'
say '    apart, then added:' WavAvg(d + 20000, 12000)

say '-- the phase memories carry over from call to call'
/* Each process loads the library afresh. The same call on the same noise,
   once in a process of its own and once after another call there: the
   second continues the phases the first left, which turns every bin by a
   few millionths of a radian and moves some samples by one. */
call noise s, 24000
call WavWriteMono 'noise.wav', s, 24000
call stream 'fresh.rexx', 'c', 'open write replace'
call lineout 'fresh.rexx', "call RxFuncAdd 'WavLoadFuncs', 'Ondul', 'WavLoadFuncs'"
call lineout 'fresh.rexx', 'call WavLoadFuncs; parse arg before'
call lineout 'fresh.rexx', 's = WavAllocTrac(24000); d = WavAllocTrac(24000)'
call lineout 'fresh.rexx', "call WavReadMono 'noise.wav', s"
call lineout 'fresh.rexx', 'do before; call WavVocoder s, d, 20000, 0; end'
call lineout 'fresh.rexx', 'call WavMute d, 24000'
call lineout 'fresh.rexx', 'call WavVocoder s, d, 20000, 0'
call lineout 'fresh.rexx', "call WavWriteMono 'out'before'.wav', d, 24000"
call lineout 'fresh.rexx'
do before = 0 to 1
  address system 'regina ./fresh.rexx' before '>/dev/null'
end
call WavReadMono 'out0.wav', s
call WavReadMono 'out1.wav', d
say '    means after 0 calls:' WavAvg(s, 24000)', after 1:' WavAvg(d, 24000)
call WavCopyTrac s, d, 24000, 1, 1, 'COST', 'INV_MIX'
say '    samples apart:' nonzero(d, 24000) 'of 24000, by at most',
  format(WavPeak(d, 24000) * 32767, , 0)

say '-- the span: the frames of 10000 samples reach 13526 samples'
a = WavAllocTrac(0)  /* its 16384 samples of slack */
call run 'WavVocoder(a + 2858, a + 2858, 10000, 0)'
call run 'WavVocoder(a + 2859, a, 10000, 0)'
call run 'WavVocoder(a, a + 2859, 10000, 0)'
call run 'WavVocoder(a + 15975, a, 409, 0)'
call run 'WavVocoder(a + 15975, a, 410, 0)'
call WavDropTrac a

say '-- the order and bounds of the checks; a refused call writes nothing'
call WavMute d, 60000
call run 'WavVocoder(s, d, 410)'
call run 'WavVocoder(s, d, 410, 0, 0)'
call run 'WavVocoder(x, y, 0, -1)'
call run 'WavVocoder(s, y, 0, -1)'
call run 'WavVocoder(s, d, 0, 0)'
call run 'WavVocoder(s, d, -5, 0)'
call run 'WavVocoder(s, d, abc, 0)'
call run 'WavVocoder(1, d, 410, -1)'
call run 'WavVocoder(s, 1, 410, -1)'
call run 'WavVocoder(s, d, 410, -1)'
call run 'WavVocoder(s, d, 410, 1000001)'
call run 'WavVocoder(s, d, 410, nan)'
say '    destination peak' WavPeak(d, 20000)
say '-- a threshold without a number reads as 0'
call run 'WavVocoder(s, d, 410, "")'
call run 'WavVocoder(s, d, 410, 1e6)'

call WavDropTrac s
call WavDropTrac d
call WavDropFuncs
exit

run: procedure expose s d a
  parse arg expr
  call try expr, 's', s, 'd', d, 'a', a
  return

/* nonzero(p, n): how many of the n samples from p are not 0 */
nonzero: procedure
  parse arg p, n
  count = 0
  end = p + n
  do while p < end
    p = WavSeek(p, end - p, 0)
    if WavPeek(p - 1) \= 0 then count = count + 1
  end
  return count

/* noise(p, n): white noise of amplitude 0.5, centred */
noise: procedure
  parse arg p, n
  call WavWhiteNoiseOsc p, n, 1
  call WavAvg p, n, 0
  return
