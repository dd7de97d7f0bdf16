/* The overload check of the user's guide (docs/guide.md, "Overload"), as
   the guide shows it. */
call RxFuncAdd 'WavLoadFuncs', 'Ondul', 'WavLoadFuncs'
call WavLoadFuncs
n = 44100
music = WavAllocTrac(n); voice = WavAllocTrac(n)
call WavSinOsc music, n, 100, 0.891          /* a bass line at -1 dBFS */
call WavSinOsc voice, n, 1000, 0.5           /* and a voice at -6 dBFS */
do k = 1 to 11; gain.k = 1; end; gain.0 = 11
gain.4 = 2                                   /* +6 dB in the octave of 100 Hz */
call WavGraphEQ music, n, 'gain.'
say 'the equaliser wrapped' WavOverflows() 'samples'     /* 15318 */
call WavSinOsc music, n, 100, 0.891
call WavCopyTrac music, music, n, 0.5, 0.5, 'LIN'   /* 6 dB down first */
call WavGraphEQ music, n, 'gain.'
say 'after 6 dB down first:' WavOverflows()              /* 0 */
call WavCopyTrac voice, music, n, , , , 'MIX'
say 'the mix wrapped' WavOverflows() 'samples'           /* 2190 */
