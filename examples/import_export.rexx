/* Import, process, export: any sound file (FLAC, MP3, Ogg, a 24-bit or
   48 kHz WAV...) is read into two tracs at 16 bits and 44100 Hz, normalised
   to a peak of -1 dBFS, faded out over its last second and written back in
   the format that the output's extension names (default out.mp3).
   usage: regina import_export.rexx [in [out]] */
parse arg in out .
if in = '' then in = 'in.flac'
if out = '' then out = 'out.mp3'
call RxFuncAdd 'WavLoadFuncs', 'Ondul', 'WavLoadFuncs'
call WavLoadFuncs

/* channels rate bits frames frames44100 container encoding */
info = WavQueryAudio(in)
if words(info) \= 7 then exit 1         /* the error block said why */
parse var info channels rate . . n container encoding
say in':' channels 'channels,' rate 'Hz,' container encoding'; at 44100 Hz' n 'frames'

l = WavAllocTrac(n)
r = WavAllocTrac(n)
got = WavImport(in, l, r)               /* a mono file fills both tracs */
if got < 0 then exit 1
say 'imported' got 'frames'

/* -1 dBFS is 0.891 of full scale. WavCopyTrac over the same run scales it
   in place; a gain needs the LIN envelope (COST copies as it is). It takes
   gains up to 9, so a quiet file is raised in steps of at most 9. */
peak = WavPeak(l, n)
peak = max(peak, WavPeak(r, n))
if peak > 0 then do
  gain = 0.891 / peak
  do while gain > 0
    step = min(gain, 9)
    call WavCopyTrac l, l, n, step, step, 'LIN'
    call WavCopyTrac r, r, n, step, step, 'LIN'
    gain = gain / step
    if step < 9 then gain = 0
  end
end
say 'peak before' format(peak, , 3)', after' format(max(WavPeak(l, n), WavPeak(r, n)), , 3)

fade = min(44100, n)
call WavCopyTrac l + n - fade, l + n - fade, fade, 1, 0, 'LIN'
call WavCopyTrac r + n - fade, r + n - fade, fade, 1, 0, 'LIN'

if WavExport(out, l, r, n) = 0 then say 'wrote' out
call WavDropTrac l
call WavDropTrac r
call WavDropFuncs
