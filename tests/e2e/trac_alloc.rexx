/* WavAllocTrac: the strict count, zero-filled blocks, the lowest free part
   of the sample space first, and running out of it. */
call RxFuncAdd 'WavLoadFuncs', 'Ondul', 'WavLoadFuncs'
call WavLoadFuncs
counts = '0|44100|| 5|+5|5abc|1234567890|-5|-0|12.5|1e3'
do while counts <> ''
  parse var counts c '|' counts
  call try 'WavAllocTrac("'c'")'
end
call try 'WavAllocTrac()'
call try 'WavAllocTrac(1, 2)'
/* 65536 and 86016 are live; a small trac fits in neither's range. */
call try 'WavDropTrac(65536)'
call try 'WavAllocTrac(100)'
/* Two of the largest count fit in the space; a third cannot. */
big = WavAllocTrac(999999999)
top = WavAllocTrac(999999999)
say 'big' big 'top' top
call try 'WavAllocTrac(999999999)'
/* Beyond 999,999,999 the default NUMERIC DIGITS 9 turns a sum into
   exponential notation, which no longer reads as the pointer meant. */
say 'top + 1 =' top + 1
call try 'WavDropTrac(top + 1)'
numeric digits 10
call try 'WavDropTrac(top + 1)'
call try 'WavDropTrac(top)'
call try 'WavDropTrac(big)'
call try 'WavAllocTrac(999999999)'
exit

/* Not the shared TRY: this one evaluates under the script's own NUMERIC
   DIGITS (an external routine starts from 9), with big and top at hand. */
try: procedure expose big top
  parse arg expr
  signal on syntax name refused
  interpret 'r =' expr
  say expr '->' r
  return
refused:
  say expr '-> refused' rc
  return
