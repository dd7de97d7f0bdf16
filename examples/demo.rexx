/* The demo that scripts/demo.sh runs, as it stands; the file it writes is
   read back. */
call RxFuncAdd 'WavLoadFuncs', 'Ondul', 'WavLoadFuncs'
call WavLoadFuncs
call example 'demo'
call readback 'demo.wav'
call WavDropFuncs
