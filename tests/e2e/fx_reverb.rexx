/* WavReverb: the dry signal plus its delayed copies, the order of the taps
   and of their truncations, delay-0 taps, and the order of the checks. */
call RxFuncAdd 'WavLoadFuncs', 'Ondul', 'WavLoadFuncs'
call WavLoadFuncs
p = WavAllocTrac(16)

say '-- one tap, delay 1, 0.5, on 1000 0 0'
call taps '1 0.5'
call fill p, 1000, 0, 0
call run 'WavReverb(p, 3, "d", "a")', 3
say '-- delay 1, 0.5 and delay 2, 0.25 on 1000 0 0 0: copies are not echoed'
call taps '1 0.5', '2 0.25'
call fill p, 1000, 0, 0, 0
call run 'WavReverb(p, 4, "d", "a")', 4
say '-- two taps of delay 1, 0.5 on 3 0: truncated after each tap'
call taps '1 0.5', '1 0.5'
call fill p, 3, 0
call run 'WavReverb(p, 2, "d", "a")', 2
say '-- tap 2 (delay 0, 2) before tap 1 (delay 1, 0.5) on 3 0: 9 1, not 9 3'
call taps '1 0.5', '0 2'
call fill p, 3, 0
call run 'WavReverb(p, 2, "d", "a")', 2
say '-- delay 0 reads the sample in progress: x 2, then x 4'
call taps '0 1'
call fill p, 100, -200, 3
call run 'WavReverb(p, 3, "d", "a")', 3
call taps '0 1', '0 1'
call fill p, 100, -200, 3
call run 'WavReverb(p, 3, "d", "a")', 3
say '-- wrap-around: delay 1, 1 on 30000 30000'
call taps '1 1'
call fill p, 30000, 30000
call run 'WavReverb(p, 2, "d", "a")', 2
say '-- amplitudes have no range; a sum beyond 32 bits stores 0'
call taps '1 1e6', '2 -3'
call fill p, 30000, 1000, 1000
call run 'WavReverb(p, 3, "d", "a")', 3
say '-- no taps'
call taps
call fill p, 1, 2, 3
call run 'WavReverb(p, 3, "d", "a")', 3

say '-- delays: 0 to the length, -0.5 truncates to 0'
call taps '3 1'
call fill p, 1, 2, 3
call run 'WavReverb(p, 3, "d", "a")', 3
call taps '4 1'
call run 'WavReverb(p, 3, "d", "a")', 3
call taps '2 1', '-1 1'
call run 'WavReverb(p, 3, "d", "a")', 3
call taps '-0.5 1'
call run 'WavReverb(p, 3, "d", "a")', 3
say '-- a negative delay is refused after every element is read'
call taps '-1 1', '1 1'
drop a.2
call run 'WavReverb(p, 3, "d", "a")', 3
say '-- amplitude i is read before delay i: a.1 missing (1), d.1 too long (4)'
call taps '1 1'
drop a.1
d.1 = copies(1, 257)
call run 'WavReverb(p, 3, "d", "a")'

say '-- the whole block, slack included: 16 + 16384 samples'
call taps '16400 1', '1 0.5', '0 1', '16399 -1'
call fill p, 1000, 0
call fill p + 16397, 1000
call run 'WavReverb(p, 16400, "d", "a")', 2
say '    the last but one (WavPeek reads two):' show(p + 16398, 1)

say '-- the order of the checks'
call taps '1 1'
call run 'WavReverb(p, 3, "d")'
call run 'WavReverb(x, 0, "d", "a")'
call run 'WavReverb(p, 0, "1d", "a")'
call run 'WavReverb(p, -3, "d", "a")'
d.0 = 3
call run 'WavReverb(p, 3, "d", "nothing")'
a.0 = 4
call run 'WavReverb(p, 3, "d", "a")'
d.0 = 257; a.0 = 257
call run 'WavReverb(p, 3, "d", "a")'
d.0 = 2; a.0 = 2
call run 'WavReverb(p, 16401, "d", "a")'
call run 'WavReverb(p, 3, "d", "a")'
exit

/* taps 'delay amplitude', ...: the stems d. and a. of the caller. */
taps: procedure expose d. a.
  drop d. a.
  d.0 = arg()
  a.0 = arg()
  do i = 1 to arg()
    parse value arg(i) with d.i a.i
  end
  return

/* Not the shared TRY: WavReverb reads the stems it names from the variable
   pool of the routine that evaluates the call, and an external routine has
   none of this script's. */
run: procedure expose p d. a.
  parse arg expr, n
  signal on syntax name refused
  interpret 'r =' expr
  say expr '->' r
  if n <> '' then say '   ' show(p, n)
  return
refused:
  say expr '-> refused' rc
  if n <> '' then say '   ' show(p, n)
  return
