/* WavStats: the levels of a run set in the caller's stem (silence, full
   scale, DC, a sine, the quietest sound), its refusals in order, and its
   stem names. */
call RxFuncAdd 'WavLoadFuncs', 'Ondul', 'WavLoadFuncs'
call WavLoadFuncs
n = 44100
p = WavAllocTrac(n)
tails = 'MIN MAX PEAK PEAK_DB RMS RMS_DB DC FULLSCALE LENGTH'

say '-- silence: no level, -INF dB'
call levels p, n
say '-- full scale: -32768 and 32767 counted, 32768 / 32767 as WavPeak says it'
call minimum p + 1
call fill p, 32767
call fill p + 2, 0, 32767
call levels p, 4
say 'WavPeak:' WavPeak(p, 4)
say '-- DC: every sample 8191, a quarter of full scale (PEAK = RMS = DC)'
call WavMute p, n
call WavAvg p, n, 0.25
call levels p, n
say 'WavAvg:' WavAvg(p, n)
say '-- negative DC'
call WavAvg p, n, -0.5
call levels p, 10
say '-- a 1000 Hz sine of amplitude 0.5: RMS 0.5 / sqrt(2) (-9.03 dB), DC near 0'
call WavSinOsc p, n, 1000, 0.5
call levels p, n
say '-- the quietest: one sample of 1 in a second of silence'
call WavMute p, n
call fill p + 100, 1
call levels p, n

say '-- stem names: upper case, the dot added where missing'
call WavMute p, 4
call fill p, -3, 4
drop s. t.
say WavStats(p, 2, 's') s.MIN s.MAX s.LENGTH
say WavStats(p, 2, 'T.') t.PEAK t.FULLSCALE
say WavStats(p, 2, copies('U', 245)) value(copies('U', 245)'.FULLSCALE')
call try 'WavStats(p, 2, copies("U", 246))', 'p', p

say '-- refusals, in the order the arguments are read'
call try 'WavStats(p, n)', 'p', p, 'n', n
call try 'WavStats("abc", 1, "s")'
call try 'WavStats(p, 0, "s")', 'p', p
call try 'WavStats(p, "abc", "s")', 'p', p
call try 'WavStats(p, -1, "s")', 'p', p
call try 'WavStats(12, 1, copies("S", 250))'
call try 'WavStats(12, 1, "s")'
call try 'WavStats(p, 44100 + 16385, "s")', 'p', p
call try 'WavStats(p + 44100 + 16383, 1, "s")', 'p', p
call WavDropTrac p
call try 'WavStats(p, 1, "s")', 'p', p
call WavDropFuncs
exit

/* Says WavStats's answer and the elements it set. */
levels: procedure expose tails
parse arg p, n
r = WavStats(p, n, 'st.')
line = '->' r':'
do k = 1 to words(tails)
  t = word(tails, k)
  line = line t'='st.t
end
say line
return
