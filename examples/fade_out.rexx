/* A fade-out: the last second of a three-second 440 Hz tone falls
   linearly to silence, in place, and the tone is written to a WAV file
   (default fade_out.wav).
   usage: regina fade_out.rexx [file] */
parse arg file
if file = '' then file = 'fade_out.wav'
call RxFuncAdd 'WavLoadFuncs', 'Ondul', 'WavLoadFuncs'
call WavLoadFuncs

n = 3 * 44100
fade = 44100
p = WavAllocTrac(n)
call WavSinOsc p, n, 440, 0.8

/* Source and destination are the same run: each sample is read, scaled by
   the running gain (1 down towards 0) and written back. A LOG envelope
   would make the fall sound more even to the ear. */
start = p + n - fade
call WavCopyTrac start, start, fade, 1, 0, 'LIN'
say 'before the fade' WavPeak(p, n - fade)', its last tenth' WavPeak(p + n - fade % 10, fade % 10)

if WavWriteMono(file, p, n) = 0 then say 'wrote' file
call WavDropTrac p
call WavDropFuncs
