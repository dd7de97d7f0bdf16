/* Whole-number arguments read by the atoi rules of the 32-bit platform the
   functions come from: a value beyond -2147483648..2147483647 is the nearer
   end of that range, never its remainder modulo 2^32, so the function's own
   checks refuse it (wrapped, 4294967306 would be a run of 10 samples and
   4294967297 a delay of 1). */
call RxFuncAdd 'WavLoadFuncs', 'Ondul', 'WavLoadFuncs'
call WavLoadFuncs
p = WavAllocTrac(100)
call WavSinOsc p, 100, 1000, 0.5
peak = WavPeak(p, 100)

say '-- runs: past the trac at the top end, no run at the bottom'
runs = '4294967306 2147483648 2147483647 -2147483648 -2147483649 -4294967286 99999999999999999999'
do i = 1 to words(runs)
  call try 'WavMute(p, ' || word(runs, i) || ')', 'p', p
end
say 'the trac untouched:' (WavPeak(p, 100) = peak) (WavPeak(p, 10) > 0)

say '-- delays: longer than the run at the top end, below 1 at the bottom'
delays = '4294967297 2147483648 2147483647 -2147483648 -4294967295'
do i = 1 to words(delays)
  call try 'WavEco(p, 100, ' || word(delays, i) || ', 0.5)', 'p', p
end
call try 'WavEco(p, 4294967396, 10, 0.5)', 'p', p
say 'the trac untouched:' (WavPeak(p, 100) = peak)

say '-- in range, the same calls work'
call try 'WavEco(p, 100, 99, 0.5)', 'p', p
call try 'WavMute(p, 10)', 'p', p
say 'muted:' WavPeak(p, 10) (WavPeak(p + 10, 90) > 0)
