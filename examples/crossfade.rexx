/* A cross-fade of two tracs: two seconds of a 440 Hz tone, then two of a
   660 Hz tone, overlapping for half a second in which the first falls
   as the second rises. The result goes to a WAV file (default
   crossfade.wav).
   usage: regina crossfade.rexx [file] */
parse arg file
if file = '' then file = 'crossfade.wav'
call RxFuncAdd 'WavLoadFuncs', 'Ondul', 'WavLoadFuncs'
call WavLoadFuncs

len = 2 * 44100           /* each tone */
overlap = 44100 % 2
total = 2 * len - overlap
a = WavAllocTrac(len)
b = WavAllocTrac(len)
out = WavAllocTrac(total)
call WavSinOsc a, len, 440, 0.5
call WavSinOsc b, len, 660, 0.5

/* a up to the overlap as it is, then its end fading out ... */
call WavCopyTrac a, out, len - overlap
at = out + len - overlap
call WavCopyTrac a + len - overlap, at, overlap, 1, 0, 'LIN'
/* ... with the start of b fading in, added on top ... */
call WavCopyTrac b, at, overlap, 0, 1, 'LIN', 'MIX'
/* ... and the rest of b as it is. */
call WavCopyTrac b + overlap, at + overlap, len - overlap

say 'peak in the overlap' WavPeak(at, overlap)', outside' WavPeak(out, len - overlap)
if WavWriteMono(file, out, total) = 0 then say 'wrote' total 'samples to' file
call WavDropTrac a
call WavDropTrac b
call WavDropTrac out
call WavDropFuncs
