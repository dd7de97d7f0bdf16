/* The import benchmark's job: a sound file into two tracs at 16 bits and
   44100 Hz, written back as a 16-bit WAV file.
   usage: regina import.rexx IN OUT */
call RxFuncAdd 'WavLoadFuncs', 'Ondul', 'WavLoadFuncs'
call WavLoadFuncs
parse arg in out
n = word(WavQueryAudio(in), 5)
l = WavAllocTrac(n)
r = WavAllocTrac(n)
if WavImport(in, l, r) \= n then exit 1
if WavWriteStereo(out, l, r, n) \= 0 then exit 1
exit 0
