/* Loading, refusals of the loaders, dropping and loading the family again. */
call RxFuncAdd 'WavLoadFuncs', 'Ondul', 'WavLoadFuncs'
call WavLoadFuncs
call WavLoadFuncs
call try 'WavLoadFuncs(1)'
call try 'WavDropFuncs(1)'
p = WavAllocTrac(100)
say 'allocated' p
call WavDropFuncs
call try 'WavAllocTrac(100)'
/* Loaded again under the lower-case name: the trac allocated before the
   drop is still there. */
call RxFuncAdd 'WavLoadFuncs', 'ondul', 'WavLoadFuncs'
call WavLoadFuncs
call try 'WavDropTrac('p')'
call WavDropFuncs
exit
