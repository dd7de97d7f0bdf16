/* WavPeek, WavPoke, WavPeak, WavSeek and WavTest: values, the runs they
   check, and the order of the refusals. */
call RxFuncAdd 'WavLoadFuncs', 'Ondul', 'WavLoadFuncs'
call WavLoadFuncs
p = WavAllocTrac(0)
minus1 = WavAllocTrac(1)
call WavPoke minus1, -1.5 / 32767
last = p + 16383  /* the trac's last sample: 0 requested, 16384 beyond */

say '-- WavPoke takes a fraction of 32767, WavPeek answers sample units'
values = '1 -1 0.5 -0.5 0.00003 -0.00003 0'
do k = 1 to words(values)
  v = word(values, k)
  call WavPoke p, v
  say 'poke' v '-> peek' WavPeek(p)
end
call try 'WavPoke(p, 1.0001)'
call try 'WavPoke(p, -1.0001)'
call try 'WavPoke("abc", 2)'
call try 'WavPoke(12, 2)'
call try 'WavPoke(p)'
call try 'WavPoke(last, 0)'
call try 'WavPoke(12, 0)'
call try 'WavPeek(p + 16382)'
call try 'WavPeek(last)'
call try 'WavPeek("abc")'
call try 'WavPeek(p, 1)'

say '-- WavPeak: largest magnitude over 32767 (16384, 32767, -32768, none)'
call fill p, 16384
call try 'WavPeak(p, 1)'
call fill p, 0, 32767, -5
call try 'WavPeak(p, 3)'
call try 'WavPeak(p, 1)'
call fill p, 30000, -32768, 5
call try 'WavPeek(p + 1)'
call try 'WavPeak(p, 3)'
call try 'WavPeak(p, "2abc")'
call try 'WavPeak(p + 16382, 1)'
call try 'WavPeak(p + 16381, 1)'
call try 'WavPeak(p, 0)'
call try 'WavPeak(p, "abc")'
call try 'WavPeak(p, -1)'
call try 'WavPeak(12, 0)'
call try 'WavPeak("abc", 0)'
call try 'WavPeak(p)'

say '-- WavSeek: the pointer after the first sample above the limit'
call fill p, 0, 5, 7, -32768
call try 'WavSeek(p, 4, 0) - p'
call try 'WavSeek(p, 4, -0.1) - p'
call try 'WavSeek(p, 4, 0.0002) - p'
call try 'WavSeek(p, 3, 0.00022) - p'
call try 'WavSeek(p, 4, 0.00022) - p'
call fill p, 32767, -32768, 0
call try 'WavSeek(p, 3, 1) - p'
call try 'WavSeek(p, 1, 1) - p'
call try 'WavSeek(p, 3, 1)'
call try 'WavSeek(p, 0, 0)'
call try 'WavSeek(p, -3, 0)'
call try 'WavSeek(p, 3, 1.5)'
call try 'WavSeek(p, 0, 1.5)'
call try 'WavSeek(12, 3, 1.5)'
call try 'WavSeek("abc", 0, 1.5)'
call try 'WavSeek(p, 16385, 0)'
call try 'WavSeek(p, 3)'

say '-- WavTest: a pointer check that answers zero'
call try 'WavTest(p, "not read")'
call try 'WavTest(p, "")'
call try 'WavTest(last, 0)'
call try 'WavTest("abc", 0)'
call try 'WavTest(p)'
exit

/* The shared TRY, with this script's p and last. */
try: procedure expose p last
  return 'TRY'(arg(1), 'p', p, 'last', last)

/* Sets samples from p on to the given values, as the shared FILL does, but
   for -32768 too: WavPoke reaches -32767 at most, and -32768 is -32767 with
   the -1 of minus1 mixed in. */
fill: procedure expose minus1
  parse arg p
  do i = 2 to arg()
    v = arg(i)
    at = p + i - 2
    if v = -32768 then do
      call WavPoke at, -1
      call WavCopyTrac minus1, at, 1, 1, 1, 'COST', 'MIX'
      iterate
    end
    if abs(v) < 32767 then v = v + sign(v) / 2  /* clear of truncation */
    call WavPoke at, v / 32767
  end
  return
