/* The package loaded by a full path registers the whole family all the same. */
libdir = value('LD_LIBRARY_PATH', , 'ENVIRONMENT')
parse var libdir libdir ':' .
call RxFuncAdd 'WavLoadFuncs', libdir'/libondul.so', 'WavLoadFuncs'
call WavLoadFuncs
p = WavAllocTrac(10)
say 'allocated' p
say 'released' WavDropTrac(p)
call WavDropFuncs
