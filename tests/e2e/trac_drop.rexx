/* WavDropTrac: only what WavAllocTrac gave; every other number is looked up
   and refused, never dereferenced. */
call RxFuncAdd 'WavLoadFuncs', 'Ondul', 'WavLoadFuncs'
call WavLoadFuncs
p = WavAllocTrac(44100)
q = WavAllocTrac(10)
say 'p' p 'q' q
call try 'WavDropTrac('p + 1')'
call try 'WavDropTrac("")'
call try 'WavDropTrac("abc")'
call try 'WavDropTrac("-")'
call try 'WavDropTrac("12abc")'
call try 'WavDropTrac(1)'
call try 'WavDropTrac(2147483647)'
call try 'WavDropTrac(-1)'
call try 'WavDropTrac(99999999999)'
call try 'WavDropTrac('p + 1000000')'
/* The last two samples of the slack are in the trac; one further is not. */
call try 'WavDropTrac('p + 44100 + 16384 - 2')'
call try 'WavDropTrac('p + 44100 + 16384 - 1')'
call try 'WavDropTrac(" 'p'")'
call try 'WavDropTrac('p')'
call try 'WavDropTrac('q')'
call try 'WavDropTrac('q')'
call try 'WavDropTrac('p')'
call try 'WavDropTrac()'
call try 'WavDropTrac(1, 2)'
call WavDropFuncs
exit
