/* Reading stems of numbers through the interpreter's variable pool, shown
   through WavReverb: names, counts, values, and every way a read fails. */
call RxFuncAdd 'WavLoadFuncs', 'Ondul', 'WavLoadFuncs'
call WavLoadFuncs
p = WavAllocTrac(1001)
amp.0 = 1; amp.1 = 1

say '-- delay, DELAY and DELAY. name the same stem; so does dElAy.'
DELAY.0 = 1; DELAY.1 = 1
names = 'delay DELAY DELAY. dElAy.'
do i = 1 to words(names)
  call fill p, 100, 0
  call run 'WavReverb(p, 2, "'word(names, i)'", "amp")', 2
end

say '-- counts: element 0 truncated toward zero, at most 256'
d.0 = 2.9; d.1 = 1; d.2 = 1; d.3 = 1
a.0 = 2; a.1 = 1; a.2 = 1; a.3 = 1
call fill p, 100, 0
call run 'WavReverb(p, 2, "d", "a")', 2
do i = 1 to 257
  d.i = 0; a.i = 0
end
d.0 = 256; a.0 = 256
call run 'WavReverb(p, 2, "d", "a")'
d.0 = 257; a.0 = 257
call run 'WavReverb(p, 2, "d", "a")'
d.0 = -1; a.0 = -1
call run 'WavReverb(p, 2, "d", "a")'
d.0 = 'many'; a.0 = ''
call fill p, 100, 0
call run 'WavReverb(p, 2, "d", "a")', 2

say '-- values: atof rules, kept in single precision'
drop d. a.
d.0 = 1; a.0 = 1
d.1 = 1e3; a.1 = 1
call fill p, 7
call fill p + 1000, 5
call run 'WavReverb(p, 1001, "d", "a")'
say '    sample 1000:' WavPeek(p + 1000)
d.1 = 1
v.1 = '0.1'; v.2 = '0.7'; v.3 = ' 0.5 and more'; v.4 = 'none'; v.5 = '-.25e1'
do i = 1 to 5
  a.1 = v.i
  call fill p, 10000, 0
  call run 'WavReverb(p, 2, "d", "a") /* a.1 = "'a.1'" */', 2
end
say '    (0.7 in double precision would give 7000)'
a.1 = '0.5'copies(0, 253)
call fill p, 10000, 0
call run 'WavReverb(p, 2, "d", "a") /* a.1 of' length(a.1) 'characters */', 2
a.1 = '0.5'copies(0, 254)
call run 'WavReverb(p, 2, "d", "a") /* a.1 of' length(a.1) 'characters */', 2

say '-- an element without a value'
drop d. a.
d.0 = 3; d.1 = 1; d.3 = 1
a.0 = 3; a.1 = 1; a.2 = 1; a.3 = 1
call run 'WavReverb(p, 2, "d", "a")'
say '   a stem default is a value'
d. = 1; d.0 = 3
call fill p, 100, 0
call run 'WavReverb(p, 2, "d", "a")', 2

say '-- names that cannot be variable names'
drop d.
d.0 = 1; d.1 = 1
bad.1 = '1d'; bad.2 = '.d'; bad.3 = 'd x'; bad.4 = 'd-x'
do i = 1 to 4
  call run 'WavReverb(p, 2, "'bad.i'", "a")'
end
call run 'WavReverb(p, 2, , "a")'

say '-- the longest stem name that the name field holds: 252 with its dot'
long = copies('S', 251)
call value long'.0', 1
call value long'.1', 1
call fill p, 100, 0
call run 'WavReverb(p, 2, long, "amp")', 2
call fill p, 100, 0
call run 'WavReverb(p, 2, long".", "amp")', 2
longer = copies('S', 252)
call value longer'.0', 1
call value longer'.1', 1
call run 'WavReverb(p, 2, longer, "amp")', 2
call run 'WavReverb(p, 2, "amp", longer".")', 2
exit

/* Not a procedure, nor the shared TRY: WavReverb reads the stems it names
   from the variable pool of the routine that evaluates the call, and these
   are the script's own, whatever their names. */
run:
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
