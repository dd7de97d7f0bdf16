/* Loading twice, allocation and release, dropping the family. */
call RxFuncAdd 'WavLoadFuncs', 'Ondul', 'WavLoadFuncs'
call WavLoadFuncs
call WavLoadFuncs
p = WavAllocTrac(44100)
say p
say WavDropTrac(p)
say WavDropFuncs(1)
call WavDropFuncs
