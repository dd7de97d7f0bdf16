/* A 1 kHz test tone: three seconds at half of full scale, written to a
   mono WAV file (default tone_1khz.wav).
   usage: regina test_tone.rexx [file] */
parse arg file
if file = '' then file = 'tone_1khz.wav'
call RxFuncAdd 'WavLoadFuncs', 'Ondul', 'WavLoadFuncs'
call WavLoadFuncs

n = 3 * 44100
p = WavAllocTrac(n)
/* The tone ends at its next zero crossing, a sample or so after n: the
   16384 samples every trac carries beyond its length leave it room. */
call WavSinOsc p, n, 1000, 0.5
say 'peak' WavPeak(p, n)  /* 0.5 of full scale, a hair less */

rc = WavWriteMono(file, p, n)
if rc \= 0 then say 'could not write' file': error' rc
else say 'wrote' n 'samples to' file

call WavDropTrac p
call WavDropFuncs
